#pragma once
// Opening a study, as the model page runs it: the overlays, the study record and the
// user's saved edits together; the edits attached to the record; the files from the
// cache or the service; each file, in list order, imported and built into the scene.
// Faces (group type 4) are never built. Everything runs on the main thread, one file per
// turn of the event loop, so a progress display keeps drawing.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/rx/observable.h"
#include "core/rx/subject.h"
#include "net/records/tissue_file_info.h"
#include "viewer/model_downloader.h"
#include "viewer/model_parser.h"
#include "viewer/model_scene.h"

namespace Orvanta::Panel::Component {

// Why a study did not load.
enum class StudyLoadFailure {
  Network,     // the study query failed (or answered without a record)
  Overlays,    // the overlay query failed
  BadName,     // the service named the study or a file with something not a plain name
  Download,    // a file failed every download attempt
  BrokenFile,  // a file could not be imported or built
  CacheRead,   // a cached file could not be read
};

class StudyLoadError : public std::runtime_error {
 public:
  StudyLoadError(StudyLoadFailure failure, std::string tissue, const std::string& detail);
  StudyLoadFailure Failure() const { return failure_; }
  const std::string& Tissue() const { return tissue_; }  // "" when no file is to blame

 private:
  StudyLoadFailure failure_;
  std::string tissue_;
};

// One line for a person: what failed and, for a file, which tissue.
std::string DescribeFailure(const std::exception_ptr& error);

struct LoadedStudy {
  DOs::TissueFileInfo record;  // without the file bytes
  Common::OverlayLoad overlays;
  Common::BatchSource source = Common::BatchSource::Service;
  std::chrono::nanoseconds elapsed{};  // from the first request to the last object built
};

class StudyLoader {
 public:
  // Receives every record as it is parsed; the page builds it (ModelScene::HandleMeshData).
  using MeshDataHandler = std::function<void(Common::MeshData&)>;

  // Builds into `scene`, which with the loader outlives the load; `userId` is the
  // signed-in user's.
  StudyLoader(Common::DownloaderServices services, ModelScene& scene, std::string userId);
  // Hands the records to `handler`, imported with `material`.
  StudyLoader(Common::DownloaderServices services, std::shared_ptr<Engine::Material> material,
              MeshDataHandler handler, std::string userId);

  const Common::ModelDownloader& Downloader() const { return downloader_; }
  // The study record once it arrived, before its files (the patient lines).
  const Rx::Subject<DOs::TissueFileInfo>& RecordArrived() const { return record_; }

  // One LoadedStudy after the last object is built, or a StudyLoadError. Cold; one
  // subscription per loader. The caller finishes the scene (ModelScene::Complete).
  Rx::Observable<LoadedStudy> Load(const std::string& arStudyGUID) const;

 private:
  Common::DownloaderServices services_;
  Common::ModelDownloader downloader_;
  std::shared_ptr<Engine::Material> material_;
  MeshDataHandler handler_;
  std::string userId_;
  Rx::Subject<DOs::TissueFileInfo> record_;
};

}  // namespace Orvanta::Panel::Component
