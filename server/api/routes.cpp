/*
 * Registers the service's route groups in one table, with one shared context behind their
 * handlers.
 */
#include "server/api/routes.h"

namespace Orvanta::Server {

void AddRoutes(RouteTable& table, ServerContext& context) {
  AddAuthRoutes(table, context);
  AddAccountRoutes(table, context);
  AddStudyRoutes(table, context);
  AddAnnotationRoutes(table, context);
  AddFormulaRoutes(table, context);
}

}  // namespace Orvanta::Server
