/*
 * Adapts plain handler functions to the route table and declares the functions that add each group
 * of routes.
 */
#pragma once
#include "server/http/route_table.h"
#include "server/server_context.h"

namespace Orvanta::Server {

using HandlerFn = Reply (*)(ServerContext&, ApiRequest&);

// The closure keeps a reference to the context, so the context must outlive the routes bound to
// it.
inline std::function<Reply(ApiRequest&)> Bind(ServerContext& context, HandlerFn fn) {
  return [&context, fn](ApiRequest& api) { return fn(context, api); };
}

// Every route of the service.
void AddRoutes(RouteTable& table, ServerContext& context);

void AddAuthRoutes(RouteTable& table, ServerContext& context);
void AddAccountRoutes(RouteTable& table, ServerContext& context);
void AddStudyRoutes(RouteTable& table, ServerContext& context);
void AddAnnotationRoutes(RouteTable& table, ServerContext& context);
void AddFormulaRoutes(RouteTable& table, ServerContext& context);

}  // namespace Orvanta::Server
