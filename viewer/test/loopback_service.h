#pragma once
// The study service in-process on a free loopback port (HTTPS with its own CA), and the
// request layer pointed at it through the Qt HTTP client, as the app talks to it: for
// the tests and benchmarks that open or save studies against the real service. The
// caller signs in with its own wait on the call; Authorize() then adds the token.
#include <filesystem>
#include <memory>
#include <string>

#include "account/login_request.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/records/user_login_info.h"
#include "net/service_call.h"
#include "platform/qt/qt_http_client.h"
#include "server/auth/sms_service.h"
#include "server/demo/demo_seeder.h"
#include "server/storage/storage.h"
#include "server/storage/user_store.h"
#include "server/study_server.h"

namespace Orvanta::Testing {

class LoopbackService {
 public:
  // Not started yet, so that rows can be put in first. `dbConnections` 0 keeps the
  // service's default.
  LoopbackService(const std::filesystem::path& dataDir, int threads, size_t dbConnections = 0) {
    Server::ServerSettings settings;
    settings.dataDir = dataDir;
    settings.port = 0;
    settings.passwordCost = Server::PasswordCost::Minimum();
    settings.threads = threads;
    settings.dbConnections = dbConnections;
    server_ = std::make_unique<Server::StudyServer>(settings);
  }
  ~LoopbackService() {
    Common::ObservableWebRequest::RemovePair("Authorization");
    Common::ObservableWebRequest::SetHttpClient(nullptr);
    // Closing the client's connections first lets the service stop at once.
    http_.reset();
    server_->Stop();
  }
  LoopbackService(const LoopbackService&) = delete;
  LoopbackService& operator=(const LoopbackService&) = delete;

  Server::ServerContext& Context() { return server_->Context(); }

  // The demo data: the large study at full detail, or (`small`) coarsened four times.
  void SeedDemo(bool small) {
    Server::DemoOptions demo;
    demo.large = !small;
    demo.coarsen = small ? 4 : 1;
    demo.verbose = false;
    Server::DemoSeeder(Context(), demo).Seed();
  }
  // A user who signs in with `phone` and `password`.
  void AddUser(const std::string& id, const std::string& phone, const std::string& name,
               const std::string& password) {
    Server::UserRow user;
    user.info.id = id;
    user.info.phone = phone;
    user.info.name = name;
    user.info.loginCount = 3;
    user.passwordHash = Context().hasher.Hash(Server::Md5Hex(password));
    Context().storage.Write([&](Server::StorageSession& store) { store.InsertUser(user); });
  }
  // The GUID of `owner`'s study shown as `displayName`, else empty.
  std::string StudyNamed(const std::string& owner, const std::string& displayName) {
    std::string guid;
    Context().storage.Read([&](Server::StorageSession& store) {
      for (const auto& s : store.Studies(owner, {}))
        if (s.displayName == displayName) guid = s.guid;
    });
    return guid;
  }

  // Starts the service and sends every request of the request layer to it.
  void Start() {
    server_->Start();
    http_ = std::make_unique<Platform::QtHttpClient>(
        Platform::QtHttpClientSettings{server_->CaCertificate().string()});
    Common::ObservableWebRequest::SetHttpClient(http_.get());
    Define::NetworkLink::SetHost(server_->BaseUrl());
  }
  // The Qt client that reaches the service (after Start).
  Platform::HttpClient& Http() { return *http_; }
  // Sends the requests through `client` instead (one that forwards to Http(), say); it
  // must outlive this object's requests.
  static void Route(Platform::HttpClient& client) {
    Common::ObservableWebRequest::SetHttpClient(&client);
  }

  // The sign-in call of the login page.
  static Rx::Observable<Define::ObservableResponse<DOs::UserLoginInfo>> SignIn(
      const std::string& phone, const std::string& password, const std::string& device,
      Rx::Scheduler& scheduler) {
    return Define::ServicePostJson<DOs::UserLoginInfo>(
        Define::NetworkLink::Login(), Panel::LoginBody(phone, password, device), scheduler);
  }
  // Every later request carries the session's token.
  static void Authorize(const std::string& token) {
    Common::ObservableWebRequest::AddPair({"Authorization", token});
  }

 private:
  std::unique_ptr<Server::StudyServer> server_;
  std::unique_ptr<Platform::QtHttpClient> http_;
};

}  // namespace Orvanta::Testing
