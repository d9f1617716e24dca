/*
 * Runs the viewer against the study service, either printing the account's studies or opening one
 * of them. RunStudyMode signs in through StudySession, then hands over to ListStudies or loads the
 * study while PrintProgress redraws one line on stderr. Results go to stdout and progress and
 * errors to stderr, so the output can be piped. A loaded study ends up in the caller's own window
 * function or, without one, in the plain scene window that was started before sign-in.
 */
#include "app/view/study_mode.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/view/study_session.h"
#include "net/network_link.h"
#include "net/records/model_info.h"
#include "net/service_call.h"
#include "net/url_encode.h"
#include "viewer/study_loader.h"

namespace Orvanta::App::View {
namespace {

void Fail(const std::string& line) {
  std::fprintf(stderr, "orvanta-view: %s\n", line.c_str());
}

// An absent value becomes an empty string, both in the query and in the printed columns.
std::string Text(const std::optional<std::string>& s) {
  return s.value_or("");
}

// Works in two passes: it collects the studies from all pages, then asks for the file information
// of each and prints it. A failure in the first pass returns 1 before anything has reached stdout.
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
      // A lone study, or an entry marked as default, is taken as it stands. Other entries stand
      // for several studies and are expanded by a second request.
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
    // A short page is the last one. With 250 entries the pages hold 100, 100 and 50 and the loop
    // stops at the third; with exactly 200 a third, empty page is needed to find the end.
    if (data->studyList.size() < 100) break;
  }
  for (const DOs::ModelInfo& study : studies) {
    const std::string guid = Text(study.arStudyGUID);
    const auto info =
        Call(Define::ServiceGet<DOs::TissueFileInfo>(
                 Common::AppendPathSegment(NetworkLink::GetFileInfo(), guid), scheduler),
             &message);
    // A failed request for one study does not end the listing; its file count is printed as a
    // question mark.
    const std::string files = info ? std::to_string(info->modelFileInfoList.size()) : "?";
    std::printf("%s\t%s\t%d\t%s\n", guid.c_str(), Text(study.displayName).c_str(), study.studyType,
                files.c_str());
  }
  return 0;
}

// "loading  66.67 %  [##########          ]  2/3 files"
void PrintProgress(float p, int done, int count) {
  constexpr int kWidth = 20;
  // Adding 0.5 before truncation rounds to the nearest cell: 2/3 gives 13.83, so 13 of 20 cells
  // are filled. p must lie between 0 and 1, since the rest of the width is used as a string
  // length.
  const int filled = static_cast<int>(p * kWidth + 0.5f);
  // The carriage return goes back to the start of the line, so each call overwrites the last one.
  std::fprintf(stderr, "\rloading %6.2f%%  [%s%s]  %d/%d files", static_cast<double>(p * 100),
               std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(), done,
               count);
  std::fflush(stderr);
}

}  // namespace

// Signs in, then lists or loads and shows. The result is the sign-in's own code, 1 for a failed
// listing or load, or else what the window returns.
int RunStudyMode(const ViewOptions& options, const StudyWindow& showStudy) {
  std::string error;
  int code = 1;
  // The window, its graphics and the tissue shaders start while the system's CA
  // certificates are read for the sign-in, and the scene loads into the window after (the
  // --tools and --panels windows are their own).
  std::unique_ptr<SceneWindow> window;
  if (!showStudy && !options.list) {
    window = std::make_unique<SceneWindow>(
        WindowOptions{options.width, options.height, options.screenshot, 1});
    window->WarmUp(kViewBackground);
  }
  const auto session = StudySession::SignIn(options, &error, &code);
  if (!session) {
    Fail(error);
    return code;
  }
  if (options.list) return ListStudies(session->UserId(), session->Services().scheduler);

  const bool loaded =
      session->Load(options, &error, [](const Common::ModelDownloader& downloader, float p) {
        // Prints nothing until there is a file count or some progress, which avoids a line reading
        // 0/0. The completed index is capped so that it cannot read 4/3.
        if (downloader.fileCount() > 0 || p > 0)
          PrintProgress(p, std::min(downloader.completeIndex(), downloader.fileCount()),
                        downloader.fileCount());
      });
  // Ends the progress line, on failure as well, so that the next message starts on its own line.
  std::fputs("\n", stderr);
  if (!loaded) {
    Fail(error);
    return 1;
  }
  ViewScene& view = session->View();
  const Panel::Component::LoadedStudy& study = session->Loaded();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(study.elapsed);
  std::printf("built %zu objects, %zu triangles from the %s in %lld ms\n", view.model.ObjectCount(),
              view.model.TriangleCount(),
              study.source == Common::BatchSource::Cache ? "cache" : "service",
              static_cast<long long>(ms.count()));
  std::fflush(stdout);
  if (showStudy) {
    const Engine::Bounds bounds = view.model.Complete(
        *view.camera, static_cast<float>(options.width) / static_cast<float>(options.height));
    // Holds references, among them one to the local bounds, so it must not be kept beyond the
    // showStudy call.
    OpenedStudy opened{view.scene,
                       *view.camera,
                       view.model,
                       bounds,
                       study,
                       *options.study,
                       session->Services().scheduler};
    return showStudy(opened);
  }
  // The window is always set here, because listing has returned and showStudy is empty. Show only
  // borrows it.
  return view.Show(options, Framing::Front, window.get());
}

}  // namespace Orvanta::App::View
