/*
 * Joins the route table, the service context and the HTTP listener into one server. Construction
 * checks the settings, seeds the reference data and registers the routes; starting prepares the
 * certificate, binds the port and begins to serve. From then on the listener passes requests to
 * Answer, which finds the route, resolves the user where the route asks for one, runs the handler
 * and turns its reply or exception into a response. The port and the base URL are known only once
 * the port is bound.
 */
#include "server/study_server.h"

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

#include "core/log/log.h"
#include "server/api/routes.h"
#include "server/demo/demo_seeder.h"
#include "server/http/http_listener.h"

namespace Orvanta::Server {
namespace {

// The scheme is matched in any letter case, followed by one space; the rest is the token,
// unchanged. "Bearer " with nothing after it is 7 characters, no longer than the scheme, and
// counts as no token.
std::optional<std::string> BearerToken(const HttpRequest& req) {
  const std::string header = req.Header("Authorization");
  constexpr std::string_view kScheme = "bearer ";
  if (header.size() <= kScheme.size()) return std::nullopt;
  // The cast matters because tolower is undefined for negative char values.
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return std::nullopt;
  return header.substr(kScheme.size());
}

// Raw routes report the code as the HTTP status too; on other routes the status stays as Envelope
// set it.
Reply ErrorReply(const Route& route, int code, std::string_view message) {
  Reply reply = Envelope(code, message);
  if (route.raw) reply.httpStatus = code;
  return reply;
}

// The transport's own failures (no route, malformed or oversized requests) use the
// HTTP status with the envelope as body.
HttpResponse Failure(int status) {
  const Reply reply = Envelope(status, DefaultMessage(status));
  HttpResponse response;
  response.status = status;
  response.body = reply.body;
  response.contentType = reply.contentType;
  return response;
}

// Connections beyond the descriptor limit would fail at accept; keep room for the
// database, the files being sent and the log.
size_t ConnectionCeiling(size_t wanted) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  // A limit of 1024 leaves 896 connections; a limit of 128 or less still allows 16, which also
  // avoids an unsigned underflow.
  const size_t room = limit.rlim_cur > 128 ? static_cast<size_t>(limit.rlim_cur) - 128 : 16;
  return std::min(wanted, room);
}

}  // namespace

// Compares the text only and resolves no names.
bool StudyServer::IsLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

StudyServer::StudyServer(ServerSettings settings) {
  // Has to come before the settings are moved into the context.
  if (!settings.tls && !IsLoopback(settings.host))
    throw std::runtime_error("plain HTTP is only allowed on a loopback address");
  context_ = std::make_unique<ServerContext>(std::move(settings));
  DemoSeeder::SeedReferenceData(*context_);
  AddRoutes(routes_, *context_);
}

StudyServer::~StudyServer() {
  // The listener's callback holds this object, so serving has to end before the members go.
  Stop();
}

size_t StudyServer::OpenConnections() const {
  return http_ ? http_->OpenConnections() : 0;
}

// The first route that fits both method and path wins, so registration order matters. A known path
// with another method ends as not found.
HttpResponse StudyServer::Answer(HttpRequest& req) {
  const Route* r = nullptr;
  std::string captured;
  const std::vector<Route>& routes = routes_.Routes();
  for (size_t i = 0; i < routes.size() && r == nullptr; ++i) {
    if (MethodName(routes[i].method) != req.method) continue;
    auto match = RouteTable::Match(routes[i].path, req.path);
    if (!match) continue;
    r = &routes[i];
    captured = std::move(*match);
  }
  if (r == nullptr) return Failure(Code::NotFound);

  ApiRequest api(req, std::move(captured));
  Reply reply;
  try {
    // Runs inside the try block, so a missing or unknown token becomes an ordinary error reply and
    // the handler is not called.
    if (r->access == Access::User) {
      const auto token = BearerToken(req);
      const auto user = token ? context_->tokens.Resolve(*token) : std::nullopt;
      if (!user) throw ApiError(Code::Unauthorized);
      api.SetActor(*user, *token);
    }
    reply = r->handler(api);
  } catch (const ApiError& e) {
    reply = ErrorReply(*r, e.Code(), e.what());
  } catch (const Json::Error&) {
    reply = ErrorReply(*r, Code::BadRequest, DefaultMessage(Code::BadRequest));
  } catch (const std::exception& e) {
    // The exception's text goes to the log only; the client gets the default message.
    Log::Error(std::string("request failed: ") + std::string(MethodName(r->method)) + " " +
               r->path + ": " + e.what());
    reply = ErrorReply(*r, Code::Internal, DefaultMessage(Code::Internal));
  }
  if (reply.file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*reply.file, ec)) {
      Log::Error("stored file missing for " + r->path);
      reply = ErrorReply(*r, Code::NotFound, DefaultMessage(Code::NotFound));
    }
  }
  HttpResponse response;
  response.status = reply.httpStatus;
  response.contentType = reply.contentType;
  response.body = std::move(reply.body);
  if (reply.file) {
    response.file = std::move(reply.file);
    // A client may keep its copy but must revalidate it before use, and shared caches may not
    // store it.
    response.cacheControl = "private, no-cache";
  }
  return response;
}

void StudyServer::Start() {
  // Stop leaves http_ set, so a stopped server cannot be started again.
  if (http_) throw std::logic_error("server already started");
  // A client that goes away in the middle of a download must not end the process:
  // writes to its socket fail with EPIPE instead of raising SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  ServerContext& ctx = *context_;
  const ServerSettings& s = ctx.settings;
  std::optional<TlsIdentity> identity;
  if (s.tls) {
    tls_ = CertificateAuthority::Ensure(s.dataDir / "tls", {s.host});
    identity = TlsIdentity{tls_.serverCertificate, tls_.serverKey};
  }
  HttpLimits limits;
  limits.maxBodyBytes = s.maxBodyBytes;
  limits.handshakeTimeout = s.handshakeTimeout;
  limits.headTimeout = s.headTimeout;
  limits.bodyTimeout = s.bodyTimeout;
  limits.keepAliveTimeout = s.keepAliveTimeout;
  limits.writeTimeout = s.writeTimeout;
  limits.keepAliveMaxCount = s.keepAliveMaxCount;
  limits.connectionsPerAddress = s.connectionsPerAddress;
  limits.maxConnections = ConnectionCeiling(s.maxConnections);
  limits.threads = s.threads;
  http_ = std::make_unique<HttpListener>(
      limits, identity, [this](HttpRequest& req) { return Answer(req); }, Failure);
  port_ = http_->Bind(s.host, s.port);
  // An IPv6 address needs brackets before the port: "::1" and port 8080 give "[::1]:8080".
  const std::string host = s.host.find(':') != std::string::npos ? "[" + s.host + "]" : s.host;
  // Set between Bind and Start: it needs the port that Bind returned, and has to be in place
  // before the first request is answered.
  context_->baseUrl =
      std::string(s.tls ? "https://" : "http://") + host + ":" + std::to_string(port_) + "/";
  http_->Start();
}

// Does nothing before Start. The destructor calls it again after an explicit stop, so the listener
// has to accept a second call.
void StudyServer::Stop() {
  if (http_) http_->Stop();
}

}  // namespace Orvanta::Server
