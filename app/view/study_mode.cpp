#include "app/view/study_mode.h"

#include <termios.h>
#include <unistd.h>

#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "account/login_request.h"
#include "account/login_status_manager.h"
#include "app/view/view_scene.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/records/model_info.h"
#include "net/records/user_login_info.h"
#include "net/service_call.h"
#include "net/url_encode.h"
#include "platform/qt/qt_platform.h"
#include "store/arab.h"
#include "viewer/study_loader.h"

namespace Orvanta::App::View {
namespace {

using Panel::Component::StudyLoader;

template <class T>
struct Awaited {
  std::optional<T> value;  // the last value
  std::exception_ptr error;
};

// Runs the event loop until the stream ends.
template <class T>
Awaited<T> Await(const Rx::Observable<T>& stream) {
  Awaited<T> out;
  QEventLoop loop;
  bool done = false;
  Rx::Subscription s = stream.Subscribe([&](const T& v) { out.value = v; },
                                        [&](std::exception_ptr e) {
                                          out.error = e;
                                          done = true;
                                          loop.quit();
                                        },
                                        [&] {
                                          done = true;
                                          loop.quit();
                                        });
  if (!done) loop.exec();
  s.Unsubscribe();
  return out;
}

void Fail(const std::string& line) {
  std::fprintf(stderr, "orvanta-view: %s\n", line.c_str());
}

std::optional<std::string> ReadPassword() {
  if (const char* env = std::getenv("ORVANTA_PASSWORD")) return std::string(env);
  if (!::isatty(STDIN_FILENO)) return std::nullopt;
  std::fputs("password: ", stderr);
  termios saved{};
  ::tcgetattr(STDIN_FILENO, &saved);
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  std::string password;
  std::getline(std::cin, password);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::fputs("\n", stderr);
  return password;
}

// The service's answer with its message, or the failure text of the envelope.
template <class T>
std::optional<T> Call(const Rx::Observable<Define::ObservableResponse<T>>& call,
                      std::string* message) {
  const auto r = Await(call);
  if (!r.value) {
    *message = std::string(Define::kNetworkFailureMessage);
    return std::nullopt;
  }
  if (r.value->code != 200 || !r.value->data) {
    *message = r.value->message;
    return std::nullopt;
  }
  return r.value->data;
}

std::string Text(const std::optional<std::string>& s) {
  return s.value_or("");
}

int ListStudies(const std::string& userId, Rx::Scheduler& scheduler) {
  using Define::NetworkLink;
  std::string message;
  std::vector<DOs::ModelInfo> studies;
  for (int page = 1;; ++page) {
    const std::string url =
        NetworkLink::GetModelList() + Common::QueryString({{"UserID", userId},
                                                           {"pageSize", "100"},
                                                           {"pageNum", std::to_string(page)},
                                                           {"isDefault", "1"}});
    const auto data = Call(Define::ServiceGet<DOs::ModelDataInfo>(url, scheduler), &message);
    if (!data) {
      Fail("listing studies: " + message);
      return 1;
    }
    for (const DOs::ModelListInfo& entry : data->studyList) {
      if (entry.count <= 1 || entry.arStudies.isdefault == 1) {
        studies.push_back(entry.arStudies);
        continue;
      }
      // A patient folder: every study of the patient.
      const std::string folder =
          NetworkLink::GetFloderDetail() +
          Common::QueryString({{"UserID", userId},
                               {"PatientUID", Text(entry.arStudies.patientUID)},
                               {"pageSize", "100"},
                               {"pageNum", "1"}});
      const auto detail = Call(Define::ServiceGet<DOs::FloderDetail>(folder, scheduler), &message);
      if (!detail) {
        Fail("listing studies: " + message);
        return 1;
      }
      studies.insert(studies.end(), detail->ArStudies.begin(), detail->ArStudies.end());
    }
    if (data->studyList.size() < 100) break;
  }
  for (const DOs::ModelInfo& study : studies) {
    const std::string guid = Text(study.arStudyGUID);
    const auto info =
        Call(Define::ServiceGet<DOs::TissueFileInfo>(
                 Common::AppendPathSegment(NetworkLink::GetFileInfo(), guid), scheduler),
             &message);
    const std::string files = info ? std::to_string(info->modelFileInfoList.size()) : "?";
    std::printf("%s\t%s\t%d\t%s\n", guid.c_str(), Text(study.displayName).c_str(), study.studyType,
                files.c_str());
  }
  return 0;
}

// "loading  66.67 %  [##########          ]  2/3 files"
void PrintProgress(float p, int done, int count) {
  constexpr int kWidth = 20;
  const int filled = static_cast<int>(p * kWidth + 0.5f);
  std::fprintf(stderr, "\rloading %6.2f%%  [%s%s]  %d/%d files", static_cast<double>(p * 100),
               std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(), done,
               count);
  std::fflush(stderr);
}

}  // namespace

int RunStudyMode(const ViewOptions& options, const StudyWindow& showStudy) {
  const std::string host = options.host ? *options.host
                           : std::getenv("ORVANTA_HOST")
                               ? std::getenv("ORVANTA_HOST")
                               : std::string(Define::NetworkLink::DefaultHost);
  const std::string caFile = options.caFile                   ? *options.caFile
                             : std::getenv("ORVANTA_CA_FILE") ? std::getenv("ORVANTA_CA_FILE")
                                                              : std::string();
  try {
    Define::NetworkLink::SetHost(host);
  } catch (const std::exception& e) {
    Fail(std::string("bad --host: ") + e.what());
    return 2;
  }
  const auto password = ReadPassword();
  if (!password) {
    Fail("no password: set ORVANTA_PASSWORD or run on a terminal");
    return 2;
  }

  Platform::QtPlatform platform(Platform::QtPlatform::Settings{caFile, "Orvanta"});
  if (!platform.http.SetupError().empty()) {
    Fail(platform.http.SetupError());
    return 1;
  }
  Common::ObservableWebRequest::SetHttpClient(&platform.http);
  struct Reset {
    ~Reset() { Common::ObservableWebRequest::SetHttpClient(nullptr); }
  } reset;

  std::string message;
  const auto user =
      Call(Define::ServicePostJson<DOs::UserLoginInfo>(
               Define::NetworkLink::Login(),
               Panel::LoginBody(*options.account, *password, platform.device.MacAddress()),
               platform.scheduler),
           &message);
  if (!user) {
    Fail("sign-in failed: " + message);
    return 1;
  }
  // The session's header, as a sign-in adds it; nothing is remembered on the device.
  Common::ObservableWebRequest::AddPair(
      {std::string(LoginStatusManager::AuthorizationHeader), user->token()});
  const std::string userId = Text(user->id);
  if (options.list) return ListStudies(userId, platform.scheduler);

  const std::filesystem::path dataDir = options.dataDir
                                            ? std::filesystem::path(*options.dataDir)
                                            : std::filesystem::path(platform.files.DataDirectory());
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  std::unique_ptr<Utilities::Arab> database;
  try {
    database = std::make_unique<Utilities::Arab>(Utilities::ArabOptions{dataDir.string(), {}});
  } catch (const std::exception& e) {
    Fail(std::string("cannot open the local database: ") + e.what());
    return 1;
  }

  ViewScene view(platform.scheduler, options);
  StudyLoader loader({&platform.scheduler, &platform.background, dataDir, database.get()},
                     view.model, userId);

  const Common::ModelDownloader& downloader = loader.Downloader();
  auto progress = downloader.downLoadProgress().Subscribe([&downloader](float p) {
    if (downloader.fileCount() > 0 || p > 0)
      PrintProgress(p, std::min(downloader.completeIndex(), downloader.fileCount()),
                    downloader.fileCount());
  });
  const auto loaded = Await(loader.Load(*options.study));
  progress.Unsubscribe();
  std::fputs("\n", stderr);
  if (loaded.error || !loaded.value) {
    Fail(Panel::Component::DescribeFailure(loaded.error));
    return 1;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(loaded.value->elapsed);
  std::printf("built %zu objects, %zu triangles from the %s in %lld ms\n", view.model.ObjectCount(),
              view.model.TriangleCount(),
              loaded.value->source == Common::BatchSource::Cache ? "cache" : "service",
              static_cast<long long>(ms.count()));
  std::fflush(stdout);
  if (showStudy) {
    const Engine::Bounds bounds = view.model.Complete(
        *view.camera, static_cast<float>(options.width) / static_cast<float>(options.height));
    OpenedStudy opened{view.scene,    *view.camera,   view.model,        bounds,
                       *loaded.value, *options.study, platform.scheduler};
    return showStudy(opened);
  }
  return view.Show(options);
}

}  // namespace Orvanta::App::View
