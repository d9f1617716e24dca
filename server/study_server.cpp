#include "server/study_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <stdexcept>

#include "core/log/log.h"
#include "server/api/routes.h"
#include "server/demo/demo_seeder.h"

namespace Orvanta::Server {
namespace {

std::optional<std::string> BearerToken(const httplib::Request& req) {
  const std::string header = req.get_header_value("Authorization");
  constexpr std::string_view kScheme = "bearer ";
  if (header.size() <= kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return std::nullopt;
  return header.substr(kScheme.size());
}

Reply ErrorReply(const Route& route, int code, std::string_view message) {
  Reply reply = Envelope(code, message);
  if (route.raw) reply.httpStatus = code;
  return reply;
}

struct FileHandle {
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteFile(const std::filesystem::path& path, const std::string& contentType,
               httplib::Response& res) {
  auto handle = std::make_shared<FileHandle>();
  handle->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (handle->fd < 0 || ::fstat(handle->fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  res.status = 200;
  res.set_header("Cache-Control", "private, no-cache");
  res.set_content_provider(static_cast<size_t>(info.st_size), contentType,
                           [handle](size_t offset, size_t length, httplib::DataSink& sink) {
                             constexpr size_t kChunk = 256 * 1024;
                             std::unique_ptr<char[]> buffer(new char[kChunk]);
                             const size_t want = length < kChunk ? length : kChunk;
                             const ssize_t got = ::pread(handle->fd, buffer.get(), want,
                                                         static_cast<off_t>(offset));
                             if (got <= 0) return false;
                             return sink.write(buffer.get(), static_cast<size_t>(got));
                           });
  return true;
}

}  // namespace

bool StudyServer::IsLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

StudyServer::StudyServer(ServerSettings settings) {
  if (!settings.tls && !IsLoopback(settings.host))
    throw std::runtime_error("plain HTTP is only allowed on a loopback address");
  context_ = std::make_unique<ServerContext>(std::move(settings));
  DemoSeeder::SeedReferenceData(*context_);
  AddRoutes(routes_, *context_);
}

StudyServer::~StudyServer() {
  Stop();
}

void StudyServer::Install() {
  ServerContext& ctx = *context_;
  const ServerSettings& s = ctx.settings;
  if (s.tls) {
    tls_ = CertificateAuthority::Ensure(s.dataDir / "tls", {s.host});
    const TlsFiles files = tls_;
    http_ = std::make_unique<httplib::SSLServer>([files](SSL_CTX& ssl) {
      SSL_CTX_set_min_proto_version(&ssl, TLS1_2_VERSION);
      SSL_CTX_set_options(&ssl,
                          SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
      return SSL_CTX_use_certificate_chain_file(&ssl, files.serverCertificate.c_str()) == 1 &&
             SSL_CTX_use_PrivateKey_file(&ssl, files.serverKey.c_str(), SSL_FILETYPE_PEM) == 1 &&
             SSL_CTX_check_private_key(&ssl) == 1;
    });
    if (!http_->is_valid()) throw std::runtime_error("TLS set-up failed: certificate or key");
  } else {
    http_ = std::make_unique<httplib::Server>();
  }

  const size_t threads = s.threads;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http_->set_keep_alive_max_count(s.keepAliveMaxCount);
  http_->set_keep_alive_timeout(s.keepAliveTimeout.count());
  http_->set_read_timeout(s.readTimeout.count(), 0);
  http_->set_write_timeout(s.writeTimeout.count(), 0);
  http_->set_payload_max_length(s.maxBodyBytes);
  http_->set_tcp_nodelay(true);

  const httplib::Server::HandlerWithResponse onError = [](const httplib::Request&,
                                                          httplib::Response& res) {
    if (!res.body.empty() || res.content_length_ > 0)
      return httplib::Server::HandlerResponse::Unhandled;
    const Reply reply = Envelope(res.status, DefaultMessage(res.status));
    res.set_content(reply.body, reply.contentType);
    return httplib::Server::HandlerResponse::Handled;
  };
  http_->set_error_handler(onError);
  http_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        const Reply reply = Envelope(Code::Internal, DefaultMessage(Code::Internal));
        res.status = 500;
        res.set_content(reply.body, reply.contentType);
      });

  for (const Route& route : routes_.Routes()) {
    const Route* r = &route;
    httplib::Server::Handler handler = [this, r](const httplib::Request& req,
                                                 httplib::Response& res) {
      ApiRequest api(req, req.matches.size() > 1 ? req.matches[1].str() : std::string());
      Reply reply;
      try {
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
        Log::Error(std::string("request failed: ") + std::string(MethodName(r->method)) + " " +
                   r->path + ": " + e.what());
        reply = ErrorReply(*r, Code::Internal, DefaultMessage(Code::Internal));
      }
      if (reply.file) {
        if (WriteFile(*reply.file, reply.contentType, res)) return;
        Log::Error("stored file missing for " + r->path);
        reply = ErrorReply(*r, Code::NotFound, DefaultMessage(Code::NotFound));
      }
      res.status = reply.httpStatus;
      res.set_header("Cache-Control", "no-store");
      res.set_content(reply.body, reply.contentType);
    };
    const std::string pattern = RouteTable::Pattern(route.path);
    switch (route.method) {
      case Method::Get:
        http_->Get(pattern, handler);
        break;
      case Method::Post:
        http_->Post(pattern, handler);
        break;
      case Method::Delete:
        http_->Delete(pattern, handler);
        break;
    }
  }
}

void StudyServer::Start() {
  if (http_) throw std::logic_error("server already started");
  // A client that goes away in the middle of a download must not end the process:
  // writes to its socket fail with EPIPE instead of raising SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  Install();
  ServerSettings& s = context_->settings;
  if (s.port == 0) {
    port_ = http_->bind_to_any_port(s.host);
    if (port_ <= 0) throw std::runtime_error("cannot listen on " + s.host);
  } else {
    if (!http_->bind_to_port(s.host, s.port))
      throw std::runtime_error("cannot listen on " + s.host + ":" + std::to_string(s.port));
    port_ = s.port;
  }
  const std::string host = s.host.find(':') != std::string::npos ? "[" + s.host + "]" : s.host;
  context_->baseUrl =
      std::string(s.tls ? "https://" : "http://") + host + ":" + std::to_string(port_) + "/";
  httplib::Server* http = http_.get();
  thread_ = std::thread([http] { http->listen_after_bind(); });
}

void StudyServer::Stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace Orvanta::Server
