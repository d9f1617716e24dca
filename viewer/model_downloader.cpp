/*
 * Fetches a study's record, saved edits, overlays and model files as streams, and keeps the files
 * in a directory per study. BatchDownloadFiles checks the names and then chooses one source for
 * the whole list: LoadTissueFile for each file on a full cache hit, otherwise DownloadFile for
 * each, with SaveBinaryData once the whole batch has arrived. Copies of the downloader share one
 * State, and the callbacks hold it too, so they may outlive the object that started them.
 * Background tasks work only on values captured for them; counters and the discard list change
 * outside those tasks.
 */
#include "viewer/model_downloader.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/log/log.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "net/service_call.h"
#include "net/url_encode.h"
#include "platform/plain_name.h"
#include "store/arab.h"

namespace Orvanta::Common {
namespace fs = std::filesystem;
using DOs::TissueFileInfo;

struct ModelDownloader::State {
  DownloaderServices services;
  StudyCache cache;
  int retryCount = 1;
  int fileCount = 0;
  int completeIndex = 0;
  int pendingWrites = 0;
  BatchSource lastSource = BatchSource::Service;
  Rx::BehaviorSubject<float> progress{0.0f};
  // Studies whose cache must not stay (their batch could not be built).
  std::vector<std::string> discarded;

  State(DownloaderServices s, int retries)
      : services(std::move(s)), cache(services.dataDirectory), retryCount(retries) {}

  // Counts first and divides after, so the first of four files reports 0.25. The zero test covers
  // a file stream used before a batch has set fileCount.
  void Step() {
    ++completeIndex;
    progress.OnNext(fileCount > 0 ? static_cast<float>(completeIndex) / fileCount : 1.0f);
  }
  bool IsDiscarded(const std::string& guid) const {
    return std::find(discarded.begin(), discarded.end(), guid) != discarded.end();
  }
};

FileDownloadError::FileDownloadError(std::string tissue, const std::string& reason)
    : std::runtime_error("download of " + tissue + " failed: " + reason),
      tissue_(std::move(tissue)) {}

namespace {
// A stored exception has to be rethrown to reach its message; one not derived from std::exception
// has no what() to read.
std::string Reason(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}
}  // namespace

ModelDownloader::ModelDownloader(DownloaderServices services, int retryCount)
    : state_(std::make_shared<State>(std::move(services), retryCount > 0 ? retryCount : 1)) {}

const Rx::BehaviorSubject<float>& ModelDownloader::downLoadProgress() const {
  return state_->progress;
}
int ModelDownloader::retryCount() const {
  return state_->retryCount;
}
int ModelDownloader::fileCount() const {
  return state_->fileCount;
}
int ModelDownloader::completeIndex() const {
  return state_->completeIndex;
}
BatchSource ModelDownloader::LastSource() const {
  return state_->lastSource;
}
int ModelDownloader::PendingWrites() const {
  return state_->pendingWrites;
}

Rx::Observable<std::optional<TissueFileInfo>> ModelDownloader::DownloadFilesByGUID(
    const std::string& guid) const {
  auto request =
      ObservableWebRequest::Get(AppendPathSegment(Define::NetworkLink::GetFileInfo(), guid))
          .Tap([](const std::string& text) { Log::Debug(text); });
  return Define::ServiceCall<TissueFileInfo>(std::move(request), *state_->services.scheduler)
      .Map([](const Define::ObservableResponse<TissueFileInfo>& r) { return r.data; });
}

Rx::Observable<std::optional<std::vector<DOs::TissueChangeInfo>>>
ModelDownloader::QueryTissueChange(const std::string& userId, const std::string& guid) const {
  const std::string url = Define::NetworkLink::TissueChange() +
                          QueryString({{"arStudyGuid", guid}, {"userId", userId}});
  return Define::ServiceGet<DOs::TissueChange>(url, *state_->services.scheduler)
      .Map([](const Define::ObservableResponse<DOs::TissueChange>& r)
               -> std::optional<std::vector<DOs::TissueChangeInfo>> {
        if (!r.data) return std::nullopt;
        return r.data->tissueChangeInfos;
      });
}

Rx::Observable<OverlayLoad> ModelDownloader::FetchOverlayInfo(
    const std::string& arStudyGUID) const {
  const std::string url = AppendPathSegment(Define::NetworkLink::Holo_Overlay() + "/", arStudyGUID);
  return ObservableWebRequest::Get(url)
      .Timeout(Define::UIInterval::TimeoutInterval, *state_->services.scheduler)
      .Map([](const std::string& text) {
        Log::Debug("图元数据： " + text);
        // The code is taken whether or not data came with it, so an answer without data still
        // yields a load that can be asked for Succeeded.
        const auto r = Define::ObservableResponse<DOs::AROverlayListModel>::FromJson(text);
        OverlayLoad load;
        load.code = r.code;
        if (r.data) load.overlays = r.data->overlays;
        return load;
      });
}

Rx::Observable<DescriptorPtr> ModelDownloader::DownloadFile(DescriptorPtr descriptor) const {
  const std::string url =
      AppendPathSegment(Define::NetworkLink::DownloadFile(), descriptor->id.value_or(""));
  // The order of the chain matters. Retry comes before Catch, so only the error left after the
  // last attempt gets the tissue's name, and Map comes last, so failed attempts do not move the
  // progress.
  return ObservableWebRequest::GetAndGetBytes(url)
      .Retry(state_->retryCount)
      .Catch([name = descriptor->displayName.value_or("")](std::exception_ptr error) {
        return Rx::Throw<Bytes>(FileDownloadError(name, Reason(error)));
      })
      .Map([state = state_, descriptor](const Bytes& bytes) {
        state->Step();
        descriptor->fileData = bytes;
        return descriptor;
      });
}

Rx::Observable<DescriptorPtr> ModelDownloader::LoadTissueFile(DescriptorPtr descriptor,
                                                              const fs::path& dir) const {
  // Counted while the stream is being built, not when the read ends: a first batch of four cached
  // files has already gone through 0.25 to 1 before its reads are subscribed.
  state_->Step();
  const fs::path file = dir / descriptor->id.value_or("");
  return Rx::Create<DescriptorPtr>(
      [state = state_, descriptor, file](const Rx::Observer<DescriptorPtr>& down) {
        // Both are shared by the two callbacks below: the background one fills them, the second
        // one reads them. An exception travels as a pointer and becomes OnError there instead of
        // escaping from the task.
        auto bytes = std::make_shared<ByteBuffer>();
        auto error = std::make_shared<std::exception_ptr>();
        state->services.background->Run(
            [file, bytes, error] {
              try {
                *bytes = StudyCache::ReadWhole(file);
              } catch (...) {
                *error = std::current_exception();
              }
            },
            [down, descriptor, bytes, error] {
              if (*error) {
                down.OnError(*error);
                return;
              }
              descriptor->fileData = std::move(*bytes);
              down.OnNext(descriptor);
              down.OnCompleted();
            });
        // Ending the subscription only logs; it does not cancel the read.
        return Rx::Subscription([] { Log::Debug("文件加载完成"); });
      });
}

void ModelDownloader::SaveBinaryData(const TissueFileInfo& info,
                                     const std::vector<DescriptorPtr>& files) const {
  const std::string guid = info.arStudyGUID.value_or("");
  const fs::path dir = state_->cache.Directory(guid);
  try {
    // Must come before the first write is queued. If it throws, neither files nor rows are
    // written, but the downloaded batch still reaches the page.
    state_->cache.Recreate(guid);
  } catch (const std::exception& e) {
    Log::Error(std::string("model cache: ") + e.what());
    return;
  }
  // Shared by the completions of all writes of this batch: pending counts those still to finish,
  // and one failure condemns the whole batch.
  struct Batch {
    TissueFileInfo info;
    std::vector<DOs::TissueFileDescriptor> rows;
    size_t pending = 0;
    bool failed = false;
  };
  auto batch = std::make_shared<Batch>();
  batch->info = info;
  batch->info.modelFileInfoList.clear();
  batch->pending = files.size();
  for (const DescriptorPtr& d : files) {
    // Works on a copy, so that clearing the bytes, lesion figures and edits for the database
    // leaves the page's descriptor whole.
    DOs::TissueFileDescriptor row = *d;
    row.fileData.clear();
    row.lesionInfo.reset();
    row.tissueChangeInfo.reset();
    batch->rows.push_back(std::move(row));
  }
  // Called once per finished write; with three files the first two calls return at 2 and 1, and
  // the third decides. The discard list is read at that moment and not when the writes start, so a
  // DiscardBatch made in between still removes the directory and keeps the rows out.
  auto finish = [state = state_, batch, guid] {
    if (--batch->pending > 0) return;
    if (batch->failed || state->IsDiscarded(guid)) {
      state->cache.Remove(guid);
      return;
    }
    // Without a database the files stay and no rows are written. If inserting the study row
    // throws, the file rows are not tried.
    if (Utilities::Arab* db = state->services.database) {
      try {
        db->InsertAll(std::vector<TissueFileInfo>{batch->info});
        db->InsertAll(batch->rows);
      } catch (const std::exception& e) {
        Log::Error(std::string("model cache rows: ") + e.what());
      }
    }
  };
  // No write will call finish here, so it is called directly. Raising pending to 1 first is
  // needed: decrementing an unsigned 0 would wrap to a huge number and finish would return without
  // storing the study row.
  if (files.empty()) {
    ++batch->pending;
    finish();
    return;
  }
  for (const DescriptorPtr& d : files) {
    ++state_->pendingWrites;
    // One flag per write, set in the background task and read in its completion, so the shared
    // batch is never touched from the background.
    auto failed = std::make_shared<bool>(false);
    // The write holds its own share of the bytes: the page may drop the descriptor's once
    // the file is built.
    state_->services.background->Run(
        [dir, name = d->id.value_or(""), bytes = d->fileData, failed] {
          try {
            StudyCache::WriteWhole(dir, name, bytes);
          } catch (const std::exception& e) {
            Log::Error(std::string("model cache: ") + e.what());
            *failed = true;
          }
        },
        [state = state_, batch, failed, finish] {
          if (*failed) batch->failed = true;
          // Runs before the decrement, so that PendingWrites cannot reach 0 while the rows or the
          // removal are still to be done.
          finish();
          --state->pendingWrites;
        });
  }
}

void ModelDownloader::DiscardBatch(const std::string& guid) const {
  // A GUID that is not a plain name must not become a path to remove.
  if (!Platform::IsPlainName(guid)) return;
  // The entry makes finish clean up after writes that are still running; the removal below deals
  // with what is already on disk.
  state_->discarded.push_back(guid);
  state_->cache.Remove(guid);
}

Rx::Observable<std::vector<DescriptorPtr>> ModelDownloader::BatchDownloadFiles(
    TissueFileInfo info) const {
  // Set before the parts are built, because LoadTissueFile divides by it while they are being
  // built.
  state_->fileCount = static_cast<int>(info.modelFileInfoList.size());
  try {
    // Comes before any path is formed from the GUID or the ids. A bad name reaches the caller as a
    // stream error, not as an exception from this call.
    StudyCache::CheckNames(info);
  } catch (...) {
    return Rx::Throw<std::vector<DescriptorPtr>>(std::current_exception());
  }
  std::vector<DescriptorPtr> descriptors;
  descriptors.reserve(info.modelFileInfoList.size());
  for (auto& d : info.modelFileInfoList)
    descriptors.push_back(std::make_shared<DOs::TissueFileDescriptor>(std::move(d)));
  info.modelFileInfoList.clear();
  // Answered before the cache is asked, so an empty study writes nothing and leaves lastSource as
  // it was.
  if (descriptors.empty()) return CompletingAtOne(Rx::Just(std::vector<DescriptorPtr>{}));

  const std::string guid = info.arStudyGUID.value_or("");
  const fs::path dir = state_->cache.Directory(guid);
  std::vector<std::string> ids;
  for (const DescriptorPtr& d : descriptors) ids.push_back(d->id.value_or(""));
  std::vector<Rx::Observable<DescriptorPtr>> parts;
  parts.reserve(descriptors.size());
  // All or nothing: with nine of ten files in the cache, all ten are downloaded again.
  if (state_->cache.Contains(guid, ids)) {
    state_->lastSource = BatchSource::Cache;
    for (const DescriptorPtr& d : descriptors) parts.push_back(LoadTissueFile(d, dir));
    return CompletingAtOne(Rx::Zip(std::move(parts)));
  }
  state_->lastSource = BatchSource::Service;
  for (const DescriptorPtr& d : descriptors) parts.push_back(DownloadFile(d));
  // The copy holds the shared state, so the save still works if the original downloader has gone
  // when the batch arrives.
  ModelDownloader self = *this;
  return CompletingAtOne(
      Rx::Zip(std::move(parts)).Tap([self, info](const std::vector<DescriptorPtr>& files) {
        self.SaveBinaryData(info, files);
      }));
}

// Passes values and errors through and reports 1 just before completion. An empty list depends on
// this, since it takes no step of its own. After an error the progress stays where it was.
Rx::Observable<std::vector<DescriptorPtr>> ModelDownloader::CompletingAtOne(
    Rx::Observable<std::vector<DescriptorPtr>> batch) const {
  return Rx::Create<std::vector<DescriptorPtr>>(
      [batch, state = state_](const Rx::Observer<std::vector<DescriptorPtr>>& down) {
        Rx::Observer<std::vector<DescriptorPtr>> up(
            [down](const std::vector<DescriptorPtr>& v) { down.OnNext(v); },
            [down](std::exception_ptr e) { down.OnError(std::move(e)); },
            [down, state] {
              state->progress.OnNext(1.0f);
              down.OnCompleted();
            });
        down.Add(up.AsSubscription());
        batch.SubscribeSink(up);
      });
}

}  // namespace Orvanta::Common
