#pragma once
// Everything the model page needs of one study: the study record with its file list,
// the user's saved tissue edits, the overlays, and the bytes of every model file, from
// the device cache when all of them are there, else from the service.
//
// One downloader serves one opening of the page; its counters are never reset. Streams
// are cold and run on the main thread; file reads and writes run as background tasks
// whose results come back to the main thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/rx/observable.h"
#include "core/rx/subject.h"
#include "net/records/ar_overlay_model.h"
#include "net/records/tissue_file_info.h"
#include "platform/background_tasks.h"
#include "viewer/study_cache.h"

namespace Orvanta::Utilities {
class Arab;
}

namespace Orvanta::Common {

// Descriptors travel by pointer: their bytes are shared by the page and the cache
// writes, never copied along the stream.
using DescriptorPtr = std::shared_ptr<DOs::TissueFileDescriptor>;

struct DownloaderServices {
  Rx::Scheduler* scheduler = nullptr;
  Platform::BackgroundTasks* background = nullptr;
  std::filesystem::path dataDirectory;  // the persistent data directory
  Utilities::Arab* database = nullptr;  // receives the study's rows
};

// The overlay answer with its code, so that a failed load is known when saving.
struct OverlayLoad {
  int32_t code = 0;
  std::optional<std::vector<DOs::AROverlayModel>> overlays;
  bool Succeeded() const { return code == 200; }
};

// A model file whose download failed every attempt, named by its tissue.
class FileDownloadError : public std::runtime_error {
 public:
  FileDownloadError(std::string tissue, const std::string& reason);
  const std::string& Tissue() const { return tissue_; }

 private:
  std::string tissue_;
};

// How the batch came: from the cache or from the service.
enum class BatchSource { Cache, Service };

class ModelDownloader {
 public:
  // `retryCount` attempts per file download; values below 1 mean 1.
  ModelDownloader(DownloaderServices services, int retryCount);

  // 0 until the first step, then completeIndex / fileCount, and 1 when a batch is whole.
  const Rx::BehaviorSubject<float>& downLoadProgress() const;
  int retryCount() const;
  int fileCount() const;
  int completeIndex() const;
  // Of the latest batch; Service until one came from the cache.
  BatchSource LastSource() const;
  // Cache writes started and not yet ended (their rows or their removal included).
  int PendingWrites() const;

  // The study record whatever the envelope's code; nullopt for any failure. The raw
  // answer goes to the debug log only (it holds patient data).
  Rx::Observable<std::optional<DOs::TissueFileInfo>> DownloadFilesByGUID(
      const std::string& guid) const;
  // The saved edits, nullopt when the answer has none or the call failed.
  Rx::Observable<std::optional<std::vector<DOs::TissueChangeInfo>>> QueryTissueChange(
      const std::string& userId, const std::string& guid) const;
  // The overlays with the answer's code; transport errors and time-outs pass on as errors.
  Rx::Observable<OverlayLoad> FetchOverlayInfo(const std::string& arStudyGUID) const;

  // Every descriptor of `info` in list order with its bytes. Fails with BadNameError
  // (nothing written) when the GUID or an id is not a plain name, with the download's
  // error after `retryCount` failed attempts, with CacheReadError for a cached file
  // that cannot be read. An empty file list gives an empty list.
  Rx::Observable<std::vector<DescriptorPtr>> BatchDownloadFiles(DOs::TissueFileInfo info) const;

  Rx::Observable<DescriptorPtr> DownloadFile(DescriptorPtr descriptor) const;
  // Takes its progress step at once; reads when subscribed.
  Rx::Observable<DescriptorPtr> LoadTissueFile(DescriptorPtr descriptor,
                                               const std::filesystem::path& dir) const;
  // Starts the cache writes of a downloaded batch and returns at once. The study's
  // rows are written once every file is in place; a write that fails removes the
  // study's directory, so the next opening downloads again.
  void SaveBinaryData(const DOs::TissueFileInfo& info,
                      const std::vector<DescriptorPtr>& files) const;
  // The batch could not be built (a broken file): its cache directory goes, also once
  // writes still running have ended, and no rows are written, so the next opening
  // downloads again.
  void DiscardBatch(const std::string& guid) const;

 private:
  // Sets the progress to 1 when `batch` completes, then completes.
  Rx::Observable<std::vector<DescriptorPtr>> CompletingAtOne(
      Rx::Observable<std::vector<DescriptorPtr>> batch) const;

  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Orvanta::Common
