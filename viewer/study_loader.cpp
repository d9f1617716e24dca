/*
 * Loads a study as one cold stream. Each subscription asks for overlays, record and edits
 * together, attaches the edits, fetches the files as a batch and passes them one by one through
 * the parser to the handler. A Progress object made for that subscription gathers the LoadedStudy,
 * which is emitted once after the last file. Errors from these steps pass through Classify, so
 * subscribers receive a StudyLoadError, and a broken or unreadable batch is discarded from the
 * cache first.
 */
#include "viewer/study_loader.h"

#include <tuple>
#include <utility>
#include <vector>

#include "net/web_request_error_exception.h"

namespace Orvanta::Panel::Component {
using Common::DescriptorPtr;
using Common::OverlayLoad;
using DOs::TissueChangeInfo;
using DOs::TissueFileInfo;
using Clock = std::chrono::steady_clock;

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new failure
// without a text. The return after it serves values outside the enumerators.
std::string FailureText(StudyLoadFailure f) {
  switch (f) {
    case StudyLoadFailure::Network:
      return "the study could not be fetched from the service";
    case StudyLoadFailure::Overlays:
      return "the study's annotations could not be fetched";
    case StudyLoadFailure::BadName:
      return "the service named the study or a file with something that is not a plain name";
    case StudyLoadFailure::Download:
      return "a model file could not be downloaded";
    case StudyLoadFailure::BrokenFile:
      return "a model file is broken";
    case StudyLoadFailure::CacheRead:
      return "a cached model file could not be read";
  }
  return "the study could not be loaded";
}

// The error of a step, as a StudyLoadError.
std::exception_ptr Classify(const std::exception_ptr& error) {
  // Rethrowing lets the exception's type choose the handler. Handlers are tried in order, so the
  // specific types must stay above std::exception, which would otherwise catch them and report
  // Network.
  try {
    std::rethrow_exception(error);
  } catch (const StudyLoadError&) {
    // An error already classified keeps its pointer, so classifying twice, as DescribeFailure may
    // do, changes nothing.
    return error;
  } catch (const Common::BadNameError& e) {
    return std::make_exception_ptr(StudyLoadError(StudyLoadFailure::BadName, "", e.what()));
  } catch (const Common::FileDownloadError& e) {
    return std::make_exception_ptr(
        StudyLoadError(StudyLoadFailure::Download, e.Tissue(), e.what()));
  } catch (const Common::MeshLoadError& e) {
    return std::make_exception_ptr(
        StudyLoadError(StudyLoadFailure::BrokenFile, e.Tissue(), e.Reason()));
  } catch (const Common::CacheReadError& e) {
    return std::make_exception_ptr(StudyLoadError(StudyLoadFailure::CacheRead, "", e.what()));
  } catch (const std::exception& e) {
    return std::make_exception_ptr(StudyLoadError(StudyLoadFailure::Network, "", e.what()));
  } catch (...) {
    return std::make_exception_ptr(StudyLoadError(StudyLoadFailure::Network, "", "unknown"));
  }
}

}  // namespace

StudyLoadError::StudyLoadError(StudyLoadFailure failure, std::string tissue,
                               const std::string& detail)
    : std::runtime_error(detail), failure_(failure), tissue_(std::move(tissue)) {}

std::string DescribeFailure(const std::exception_ptr& error) {
  try {
    // Classifying first lets callers pass a raw error or one from Load. The pointer must hold an
    // exception, since rethrowing a null one is undefined. A Download failure for tissue "T" with
    // detail "gone" reads "a model file could not be downloaded (T): gone".
    std::rethrow_exception(Classify(error));
  } catch (const StudyLoadError& e) {
    std::string line = FailureText(e.Failure());
    if (!e.Tissue().empty()) line += " (" + e.Tissue() + ")";
    const std::string detail = e.what();
    if (!detail.empty()) line += ": " + detail;
    return line;
  } catch (...) {
  }
  return FailureText(StudyLoadFailure::Network);
}

StudyLoader::StudyLoader(Common::DownloaderServices services, ModelScene& scene, std::string userId)
    : StudyLoader(
          std::move(services), scene.ModelMaterial(),
          [&scene](Common::MeshData& record) { scene.HandleMeshData(record); }, std::move(userId)) {
}

// services_ is declared before downloader_ and so copies `services` before the move empties it.
// Swapping the two members would leave services_ with moved-from values.
StudyLoader::StudyLoader(Common::DownloaderServices services,
                         std::shared_ptr<Engine::Material> material, MeshDataHandler handler,
                         std::string userId)
    : services_(services),
      downloader_(std::move(services), 3),
      material_(std::move(material)),
      handler_(std::move(handler)),
      userId_(std::move(userId)) {}

Rx::Observable<LoadedStudy> StudyLoader::Load(const std::string& arStudyGUID) const {
  // The stream works on copies of these members, but `record` points into the loader, which must
  // therefore outlive the load. BatchDownloadFiles and LastSource are called on different captured
  // copies of the downloader, so its copies have to share their state.
  const Common::ModelDownloader downloader = downloader_;
  const MeshDataHandler handler = handler_;
  const std::shared_ptr<Engine::Material> material = material_;
  Rx::Scheduler* scheduler = services_.scheduler;
  const Rx::Subject<TissueFileInfo>* record = &record_;
  const std::string guid = arStudyGUID;
  const std::string userId = userId_;

  struct Progress {
    Clock::time_point start;
    LoadedStudy result;
  };

  return Rx::Create<LoadedStudy>([=](const Rx::Observer<LoadedStudy>& down) {
    auto progress = std::make_shared<Progress>();
    progress->start = Clock::now();
    // Without this Catch an overlay error would reach Classify as a plain exception and be
    // reported as Network.
    auto overlays = downloader.FetchOverlayInfo(guid).Take(1).Catch([](std::exception_ptr e) {
      return Rx::Throw<OverlayLoad>(
          StudyLoadError(StudyLoadFailure::Overlays, "", DescribeFailure(e)));
    });
    auto queries = Rx::Zip(overlays, downloader.DownloadFilesByGUID(guid),
                           downloader.QueryTissueChange(userId, guid));
    auto files = queries.ConcatMap(
        [=](const std::tuple<OverlayLoad, std::optional<TissueFileInfo>,
                             std::optional<std::vector<TissueChangeInfo>>>& answers) {
          const auto& [overlayLoad, info, edits] = answers;
          // A failed study query arrives as an empty value rather than an error, so it becomes one
          // here. Empty edits are no failure: the study then loads without them.
          if (!info)
            return Rx::Throw<DescriptorPtr>(
                StudyLoadError(StudyLoadFailure::Network, "", "no study record"));
          TissueFileInfo study = *info;
          if (edits) study.setTissueChangeInfos(*edits);
          progress->result.overlays = overlayLoad;
          // The copy and the announcement come before the move below, and before the files are
          // fetched.
          progress->result.record = study;
          record->OnNext(study);
          // One descriptor after the other, each on a turn of its own.
          return downloader.BatchDownloadFiles(std::move(study))
              .ConcatMap([](const std::vector<DescriptorPtr>& list) {
                return Rx::From(std::vector<DescriptorPtr>(list));
              })
              .ConcatMap([scheduler](const DescriptorPtr& d) {
                // ConcatMap waits for one timer to finish before starting the next, which keeps
                // list order and lets the event loop run between files.
                return Rx::Timer(Rx::Duration::zero(), *scheduler).Map([d](Rx::Unit) { return d; });
              });
        });
    auto parser = std::make_shared<Common::ModelParser>(material);
    auto build = files.Map([handler, parser](const DescriptorPtr& d) {
      // Map owes a value for each descriptor, so a face yields 0. The counts are dropped by `up`;
      // only completion and errors matter to it.
      if (d->groupType == static_cast<int32_t>(Common::ObjectType::Face)) return 0;
      Common::ImportMeshResult result = parser->LoadMeshData(*d);
      // Built, the file's bytes are not needed here any more (a cache write holds its own
      // share): they leave memory before the first frame rather than with the study.
      d->fileData.clear();
      std::vector<Common::MeshData> records = parser->ParseMeshData(result);
      for (Common::MeshData& m : records) handler(m);
      return static_cast<int>(records.size());
    });
    Rx::Observer<int> up([](int) {},
                         [down, downloader, guid](std::exception_ptr error) {
                           // The discard is issued before the subscriber hears of the error.
                           // Download and Network failures leave the cache alone.
                           const std::exception_ptr classified = Classify(error);
                           try {
                             std::rethrow_exception(classified);
                           } catch (const StudyLoadError& e) {
                             // Nothing of a study that cannot be built stays in the cache.
                             if (e.Failure() == StudyLoadFailure::BrokenFile ||
                                 e.Failure() == StudyLoadFailure::CacheRead)
                               downloader.DiscardBatch(guid);
                           } catch (...) {
                           }
                           down.OnError(classified);
                         },
                         [down, downloader, progress] {
                           progress->result.source = downloader.LastSource();
                           progress->result.elapsed = Clock::now() - progress->start;
                           down.OnNext(progress->result);
                           down.OnCompleted();
                         });
    // Linked before subscribing, so that an unsubscribe during a synchronous start already reaches
    // the chain.
    down.Add(up.AsSubscription());
    build.SubscribeSink(up);
  });
}

}  // namespace Orvanta::Panel::Component
