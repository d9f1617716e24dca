#pragma once
// orvanta-view's session with the service: signed in as the app signs in (the session's
// header; nothing is remembered on the device), and one study loaded and built into a
// view scene as the model page loads it.
#include <QEventLoop>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/view/view_options.h"
#include "app/view/view_scene.h"
#include "core/rx/observable.h"
#include "net/observable_response.h"
#include "platform/qt/qt_platform.h"
#include "viewer/model_downloader.h"
#include "viewer/study_loader.h"

namespace Orvanta::Utilities {
class Arab;
}

namespace Orvanta::App::View {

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

// The answer's data on code 200, else nullopt with the envelope's message.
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

class StudySession {
 public:
  using Progress = std::function<void(const Common::ModelDownloader&, float)>;

  // Null with `error` set when the line, the password or the sign-in is not usable;
  // `exitCode` is then 2 for the line or the password, 1 otherwise.
  static std::unique_ptr<StudySession> SignIn(const ViewOptions& options, std::string* error,
                                              int* exitCode);
  ~StudySession();
  StudySession(const StudySession&) = delete;
  StudySession& operator=(const StudySession&) = delete;

  Platform::QtPlatform& Services() { return *platform_; }
  const std::string& UserId() const { return userId_; }

  // Loads `options.study` into a new view scene, from the data directory's cache or the
  // service. False with `error` set (one line) when it fails.
  bool Load(const ViewOptions& options, std::string* error, const Progress& progress = {});
  ViewScene& View() { return *view_; }
  const Panel::Component::LoadedStudy& Loaded() const { return *loaded_; }

 private:
  StudySession() = default;

  std::unique_ptr<Platform::QtPlatform> platform_;
  std::string userId_;
  std::unique_ptr<Utilities::Arab> database_;
  std::unique_ptr<ViewScene> view_;
  std::optional<Panel::Component::LoadedStudy> loaded_;
};

}  // namespace Orvanta::App::View
