/*
 * Holds one signed-in connection to the study service and the study loaded through it. SignIn
 * settles the host, certificates and password, creates the platform and registers its HTTP client
 * and the authorization header with ObservableWebRequest. Load then opens the local database and
 * waits on the event loop while the study is built into a new view scene. The client and header
 * are static state shared by all requests, so one session at a time is assumed, and the destructor
 * clears them.
 */
#include "app/view/study_session.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "account/login_request.h"
#include "account/login_status_manager.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/records/user_login_info.h"
#include "net/service_call.h"
#include "store/arab.h"

namespace Orvanta::App::View {
namespace {

// Gives an empty string for an unset variable, so unset and empty count as the same.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// A set variable wins even when it is empty. Without it the user is asked, but only on a terminal;
// piped input gives nullopt.
std::optional<std::string> ReadPassword() {
  if (const char* env = std::getenv("ORVANTA_PASSWORD")) return std::string(env);
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  std::fputs("password: ", stderr);
  termios saved{};
  ::tcgetattr(STDIN_FILENO, &saved);
  termios quiet = saved;
  // Only echo is switched off, so line editing still works while typing. The saved settings are
  // put back right after the line is read.
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  std::string password;
  std::getline(std::cin, password);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // The Enter key was not echoed either, so the line is ended here.
  std::fputs("\n", stderr);
  return password;
}

}  // namespace

std::unique_ptr<StudySession> StudySession::SignIn(const ViewOptions& options, std::string* error,
                                                   int* exitCode) {
  *exitCode = 2;
  // The option comes first, then the environment, then the built-in host. Until the password is
  // there a failure reports exit code 2, and after that 1.
  const std::string host = options.host ? *options.host
                           : !Env("ORVANTA_HOST").empty()
                               ? Env("ORVANTA_HOST")
                               : std::string(Define::NetworkLink::DefaultHost);
  const std::string caFile = options.caFile ? *options.caFile : Env("ORVANTA_CA_FILE");
  try {
    Define::NetworkLink::SetHost(host);
  } catch (const std::exception& e) {
    *error = std::string("bad --host: ") + e.what();
    return nullptr;
  }
  const auto password = ReadPassword();
  if (!password) {
    *error = "no password: set ORVANTA_PASSWORD or run on a terminal";
    return nullptr;
  }
  *exitCode = 1;
  // The constructor is private, so make_unique cannot reach it. From here on an early return also
  // runs the destructor.
  std::unique_ptr<StudySession> session(new StudySession);
  session->platform_ =
      std::make_unique<Platform::QtPlatform>(Platform::QtPlatform::Settings{caFile, "Orvanta"});
  Platform::QtPlatform& platform = *session->platform_;
  if (!platform.http.SetupError().empty()) {
    *error = platform.http.SetupError();
    return nullptr;
  }
  // Must precede the login call, which goes out through this client.
  Common::ObservableWebRequest::SetHttpClient(&platform.http);
  std::string message;
  const auto user =
      Call(Define::ServicePostJson<DOs::UserLoginInfo>(
               Define::NetworkLink::Login(),
               Panel::LoginBody(*options.account, *password, platform.device.MacAddress()),
               platform.scheduler),
           &message);
  if (!user) {
    *error = "sign-in failed: " + message;
    return nullptr;
  }
  // Later requests carry the token in this header, so it has to be added before Load or a listing.
  Common::ObservableWebRequest::AddPair(
      {std::string(LoginStatusManager::AuthorizationHeader), user->token()});
  session->userId_ = user->id.value_or("");
  return session;
}

StudySession::~StudySession() {
  // The scene goes before the platform whose scheduler drives it.
  view_.reset();
  // Runs while platform_ is still alive, so the static client pointer never outlasts the client it
  // points to.
  Common::ObservableWebRequest::RemovePair(LoginStatusManager::AuthorizationHeader);
  Common::ObservableWebRequest::SetHttpClient(nullptr);
}

bool StudySession::Load(const ViewOptions& options, std::string* error, const Progress& progress) {
  const std::filesystem::path dataDir =
      options.dataDir ? std::filesystem::path(*options.dataDir)
                      : std::filesystem::path(platform_->files.DataDirectory());
  std::error_code ec;
  // The error_code form does not throw, and an existing directory is no error.
  std::filesystem::create_directories(dataDir, ec);
  try {
    database_ = std::make_unique<Utilities::Arab>(Utilities::ArabOptions{dataDir.string(), {}});
  } catch (const std::exception& e) {
    *error = std::string("cannot open the local database: ") + e.what();
    return false;
  }
  // The loader below builds into this scene's model, so the scene has to exist first.
  view_ = std::make_unique<ViewScene>(platform_->scheduler, options);
  Panel::Component::StudyLoader loader(
      {&platform_->scheduler, &platform_->background, dataDir, database_.get()}, view_->model,
      userId_);
  const Common::ModelDownloader& downloader = loader.Downloader();
  Rx::Subscription watch;
  if (progress)
    watch = downloader.downLoadProgress().Subscribe(
        [&downloader, &progress](float p) { progress(downloader, p); });
  // Runs the event loop until the load ends, and progress calls arrive during it. The watcher
  // refers to the local loader and is unsubscribed before either return below.
  const auto loaded = Await(loader.Load(*options.study));
  watch.Unsubscribe();
  // A stream that ends without a value counts as a failure too.
  if (loaded.error || !loaded.value) {
    *error = Panel::Component::DescribeFailure(loaded.error);
    return false;
  }
  // Set only on success, so Loaded may be called only after Load has returned true.
  loaded_ = *loaded.value;
  return true;
}

}  // namespace Orvanta::App::View
