// Opening studies from the real service on loopback HTTPS, as the model page does: the
// Qt HTTP client, the Qt scheduler and background tasks, the real database file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <filesystem>
#include <random>

#include "core/log/log.h"
#include "core/test/temp_dir.h"
#include "core/text/guid.h"
#include "import/importer/tissue_ply_writer.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "platform/qt/qt_background_tasks.h"
#include "platform/qt/qt_scheduler.h"
#include "server/storage/file_util.h"
#include "server/storage/study_store.h"
#include "server/study_server.h"
#include "store/arab.h"
#include "viewer/study_loader.h"
#include "viewer/test/loopback_service.h"

namespace Orvanta::Panel::Component {
namespace {

namespace fs = std::filesystem;
using Common::BatchSource;
using ::testing::ElementsAre;
using ::testing::FloatEq;

// SetUp registers the user with these two values and then signs in with them, so both uses must
// stay in step.
constexpr const char* kPhone = "13900000009";
constexpr const char* kPassword = "viewerpw1";

// Creates the application on the first call and hands back the same object afterwards.
// QCoreApplication keeps referring to argc and argv, so they are static, and the object is never
// deleted, which lets it outlive each fixture.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "viewer_service_test";
  static char* argv[] = {name, nullptr};
  static auto* app = new QCoreApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` holds or 20 s passed.
bool SpinUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds returns true without
  // processing any event.
  while (!done()) {
    if (clock.elapsed() > 20000) return false;
    // Callbacks queued to this thread run only while events are processed here. The short sleep
    // after it keeps an idle wait from taking a whole core.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

// Both members stay empty when the stream completes without a value or the wait times out. Both
// are set when a stream emits and then fails, so a value alone does not prove success.
template <class T>
struct Awaited {
  std::optional<T> value;
  std::exception_ptr error;
};
// Turns a stream into a plain result by subscribing and running the event loop until the stream
// ends. Each value overwrites the one before, so the last one is returned.
template <class T>
Awaited<T> Await(const Rx::Observable<T>& stream) {
  // The callbacks share ownership of the result and the flag, so one that still runs after a
  // timeout writes to live memory, not to a finished stack frame.
  auto out = std::make_shared<Awaited<T>>();
  auto done = std::make_shared<bool>(false);
  Rx::Subscription s = stream.Subscribe([out](const T& v) { out->value = v; },
                                        [out, done](std::exception_ptr e) {
                                          out->error = e;
                                          *done = true;
                                        },
                                        [done] { *done = true; });
  // A timeout is recorded as a test failure but does not stop here; the caller gets whatever had
  // arrived by then.
  EXPECT_TRUE(SpinUntil([done] { return *done; }));
  s.Unsubscribe();
  return *out;
}

// Forwards to the real client and keeps the addresses asked for.
class RecordingClient final : public Platform::HttpClient {
 public:
  explicit RecordingClient(Platform::HttpClient& inner) : inner_(inner) {}
  Rx::Subscription Send(Platform::HttpRequest request, Platform::HttpHandlers handlers) override {
    // The address is noted before the request is forwarded, so requests that fail later are
    // counted too.
    urls.push_back(request.url);
    return inner_.Send(std::move(request), std::move(handlers));
  }
  // Counts only file downloads, so sign-in and other service calls do not disturb the numbers the
  // tests expect.
  size_t FileRequests() const {
    return std::count_if(urls.begin(), urls.end(), [](const std::string& u) {
      return u.find("api/ARFile/download/") != std::string::npos;
    });
  }
  std::vector<std::string> urls;

 private:
  // Held by reference: the service that owns the real client must be alive whenever a request is
  // sent.
  Platform::HttpClient& inner_;
};

// Builds the smallest closed mesh, four corners and four triangles, and returns it as the bytes of
// a binary PLY file.
std::string Tetrahedron(float size, Common::Color32 color) {
  Common::TissuePlyModel m;
  m.Positions = {{0, 0, 0}, {size, 0, 0}, {0, size, 0}, {0, 0, size}};
  // Each triple runs counter-clockwise seen from outside, so the normals point outward: 0, 2, 1
  // lies in the z = 0 plane and faces -z.
  m.Triangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  m.GlobalColor = color;
  const auto bytes = Common::TissuePlyWriter::ToBytes(m, Common::PlyFormat::BinaryLittleEndian);
  return {bytes.begin(), bytes.end()};
}

// One file to put on the server. The id defaults to a fresh GUID per object, so a test names one
// only when the id itself matters.
struct FileSpec {
  std::string name;
  int groupType = 0;
  std::string bytes;
  std::string id = Text::NewGuid();
};

// Gives each test its own running service, signed-in user, data directory and database. AddStudy
// fills the server side directly, and Open then loads through the viewer's own path, so the two
// meet only over HTTPS.
class StudyServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application has to exist before Await below starts processing events.
    App();
    std::random_device random;
    // Uses the memory-backed directory where there is one. The process id and a random number keep
    // test runs in parallel from sharing a directory.
    serverDir_ =
        fs::path(fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path()) /
        ("orvanta-viewer-service-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    service_ = std::make_unique<Orvanta::Testing::LoopbackService>(serverDir_, 8, 2);
    service_->AddUser("viewer01", kPhone, "Viewer", kPassword);
    service_->Start();
    // The recorder wraps the service's client and is then routed in, so the sign-in below already
    // passes through it.
    recorder_ = std::make_unique<RecordingClient>(service_->Http());
    Orvanta::Testing::LoopbackService::Route(*recorder_);
    const auto login = Await(
        Orvanta::Testing::LoopbackService::SignIn(kPhone, kPassword, "VIEWER-TEST", scheduler_));
    // The checks run left to right, so nothing empty is dereferenced. A fatal failure in SetUp
    // also keeps the test body from running.
    ASSERT_TRUE(login.value && login.value->code == 200 && login.value->data);
    token_ = login.value->data->token();
    Orvanta::Testing::LoopbackService::Authorize(token_);
    database_ =
        std::make_unique<Utilities::Arab>(Utilities::ArabOptions{data_.Path().string(), {}});
  }

  // The database is closed while its directory still exists, since data_ is removed only when the
  // fixture is destroyed. The service is shut down before its own directory is deleted, and the
  // error code overload keeps a failed removal from throwing.
  void TearDown() override {
    database_.reset();
    service_.reset();
    recorder_.reset();
    std::error_code ec;
    fs::remove_all(serverDir_, ec);
  }

  // Stores a study straight in the server's storage, without an upload, and returns its GUID. An
  // empty list gives a study with no files.
  std::string AddStudy(const std::vector<FileSpec>& files) {
    Server::ServerContext& ctx = service_->Context();
    Server::StudyRow study;
    study.guid = Text::NewGuid();
    study.ownerId = "viewer01";
    study.patientUID = "P1";
    study.patientName = "测试病人";
    study.displayName = "测试研究";
    study.studyType = 2;
    std::vector<Server::FileRow> rows;
    for (const FileSpec& f : files) {
      Server::FileRow row;
      row.descriptor.id = f.id;
      row.descriptor.displayName = f.name;
      row.descriptor.extension = ".ply";
      row.descriptor.arStudyGUID = study.guid;
      row.descriptor.groupType = f.groupType;
      row.descriptor.fileSize = static_cast<int32_t>(f.bytes.size());
      // The stored file gets a GUID name of its own, so an unusual descriptor id never becomes
      // part of a server path.
      row.blob = Text::NewGuid() + ".bin";
      Server::WriteFileAtomically(ctx.filesDir / row.blob, f.bytes, 0600);
      rows.push_back(std::move(row));
    }
    // The blobs are on disk before any row refers to them. Positions count up from 0 in the order
    // of the given files.
    ctx.storage.Write([&](Server::StorageSession& store) {
      study.id = store.NewStudyId();
      store.InsertStudy(study);
      int position = 0;
      for (const auto& r : rows) store.InsertFile(study.guid, position++, r);
    });
    return study.guid;
  }

  // Members are destroyed in reverse order, so the loader goes before the model it was given, and
  // the model before its scene. The pointers keep those objects at fixed addresses when this
  // struct is moved.
  struct Opened {
    std::unique_ptr<Engine::Scene> scene;
    std::unique_ptr<ModelScene> model;
    std::unique_ptr<StudyLoader> loader;
    Awaited<LoadedStudy> result;
    std::vector<float> progress;
  };
  // Builds a new scene, model and loader each time but reuses the fixture's data directory and
  // database. A second call for the same study can therefore find what the first one cached.
  Opened Open(const std::string& guid) {
    Opened o;
    o.scene = std::make_unique<Engine::Scene>(&scheduler_);
    o.model = std::make_unique<ModelScene>(*o.scene, MakeModelMaterial());
    o.loader = std::make_unique<StudyLoader>(
        Common::DownloaderServices{&scheduler_, &background_, data_.Path(), database_.get()},
        *o.model, "viewer01");
    // The callback refers to the local result, so the subscription has to end before the function
    // returns.
    auto watch = o.loader->Downloader().downLoadProgress().Subscribe(
        [&o](float p) { o.progress.push_back(p); });
    o.result = Await(o.loader->Load(guid));
    watch.Unsubscribe();
    return o;
  }
  int Rows() { return Utilities::TableQuery<DOs::TissueFileDescriptor>(*database_).Count(); }
  fs::path StudyDir(const std::string& guid) const { return data_.Path() / guid; }

  fs::path serverDir_;
  std::unique_ptr<Orvanta::Testing::LoopbackService> service_;
  Platform::QtScheduler scheduler_;
  Platform::QtBackgroundTasks background_;
  std::unique_ptr<RecordingClient> recorder_;
  std::string token_;
  // Declared before the database, so even without TearDown the database would be destroyed first.
  Testing::TempDir data_;
  std::unique_ptr<Utilities::Arab> database_;
};

TEST_F(StudyServiceTest, DownloadsThenReadsFromTheCache) {
  const std::string guid = AddStudy({{"肝脏", 0, Tetrahedron(100, {200, 90, 80, 255})},
                                     {"肿瘤", 3, Tetrahedron(20, {0, 200, 0, 128})},
                                     {"体表", 4, Tetrahedron(300, {255, 255, 255, 255})}});
  Opened first = Open(guid);
  ASSERT_FALSE(first.result.error) << DescribeFailure(first.result.error);
  ASSERT_TRUE(first.result.value);
  EXPECT_EQ(first.result.value->source, BatchSource::Service);
  // Progress starts at 0, rises by a third for each of the three files, and ends with 1 reported
  // twice.
  EXPECT_THAT(first.progress, ElementsAre(0, FloatEq(1 / 3.0f), FloatEq(2 / 3.0f), 1, 1));
  EXPECT_EQ(first.model->ObjectCount(), 2u);  // the face file builds nothing
  EXPECT_EQ(first.model->TissueControllers()[1]->displayName, "肿瘤");
  EXPECT_TRUE(first.model->TissueControllers()[1]->IsTransparent());
  EXPECT_EQ(recorder_->FileRequests(), 3u);
  // Rows may be written after the load has delivered its result, so the count is polled instead of
  // checked once.
  ASSERT_TRUE(SpinUntil([&] { return Rows() == 3; }));
  EXPECT_EQ(std::distance(fs::directory_iterator(StudyDir(guid)), {}), 3);

  Opened second = Open(guid);
  ASSERT_TRUE(second.result.value);
  EXPECT_EQ(second.result.value->source, BatchSource::Cache);
  EXPECT_EQ(recorder_->FileRequests(), 3u);  // no file asked for again
  EXPECT_THAT(second.progress, ElementsAre(0, FloatEq(1 / 3.0f), FloatEq(2 / 3.0f), 1, 1));
  EXPECT_EQ(second.model->TriangleCount(), first.model->TriangleCount());
}

// Edits are saved on the service before the study is opened; the loader must then apply them to
// the freshly built tissues.
TEST_F(StudyServiceTest, SavedEditsComeBackWithTheStudy) {
  const std::string guid = AddStudy({{"肝脏", 0, Tetrahedron(100, {200, 90, 80, 255})},
                                     {"穿刺针", 1, Tetrahedron(10, {0, 0, 255, 255})}});
  // The needle file builds two needles: three saved entries for two files.
  DOs::TissueChange change;
  change.userID = "viewer01";
  change.arStudyGUID = guid;
  // The first entry renames and recolours the liver. The two needle entries carry no edits and are
  // there so that the entry count differs from the file count.
  change.tissueChangeInfos = {
      {"肝脏", "我的肝", std::nullopt, std::vector<int32_t>{255, 0, 0, 128}},
      {"穿刺针0", std::nullopt, std::nullopt, std::nullopt},
      {"穿刺针1", std::nullopt, std::nullopt, std::nullopt}};
  const auto saved = Await(Define::ServicePostJson<Json::Value>(
      Define::NetworkLink::TissueChange(), Json::ToJson(change, Json::Nulls::Write), scheduler_));
  ASSERT_EQ(saved.value->code, 200) << saved.value->message;

  Opened o = Open(guid);
  ASSERT_TRUE(o.result.value) << DescribeFailure(o.result.error);
  const EffectController* liver = o.model->TissueControllers().at(0);
  EXPECT_EQ(liver->EffectiveName(), "我的肝");
  // Saved channels run from 0 to 255 and are divided by 255, so alpha 128 becomes about 0.502 and
  // makes the tissue transparent.
  EXPECT_EQ(liver->MaterialColor(), Engine::Color(1, 0, 0, 128 / 255.0f));
  EXPECT_TRUE(liver->IsTransparent());
  EXPECT_EQ(o.model->NeedleControllers().size(), 2u);
}

TEST_F(StudyServiceTest, BrokenFileFailsByItsTissueAndNothingOfItIsCached) {
  std::string truncated = Tetrahedron(100, {200, 90, 80, 255});
  // Dropping the last 20 bytes leaves the start of the file intact but its data short.
  truncated.resize(truncated.size() - 20);
  const std::string guid =
      AddStudy({{"肝脏", 0, Tetrahedron(100, {200, 90, 80, 255})}, {"门静脉", 0, truncated}});
  Opened o = Open(guid);
  ASSERT_TRUE(o.result.error);
  // An exception of another type is not caught here and fails the test.
  try {
    std::rethrow_exception(o.result.error);
  } catch (const StudyLoadError& e) {
    EXPECT_EQ(e.Failure(), StudyLoadFailure::BrokenFile);
    EXPECT_EQ(e.Tissue(), "门静脉");
  }
  EXPECT_THAT(DescribeFailure(o.result.error), ::testing::HasSubstr("门静脉"));
  // Once every write ended the directory is gone and no row was written.
  ASSERT_TRUE(SpinUntil([&] { return o.loader->Downloader().PendingWrites() == 0; }));
  EXPECT_FALSE(fs::exists(StudyDir(guid)));
  EXPECT_EQ(Rows(), 0);
  // The next opening downloads again and fails the same way, not from a cache.
  const size_t before = recorder_->FileRequests();
  Opened again = Open(guid);
  EXPECT_TRUE(again.result.error);
  // Both files are requested again, the intact one too, so a failed opening leaves neither behind.
  EXPECT_EQ(recorder_->FileRequests(), before + 2);
}

TEST_F(StudyServiceTest, NamesFromTheServiceThatAreNotPlainWriteNothing) {
  // This id holds a path separator and parent steps, so joined to a directory it would name a
  // place elsewhere.
  FileSpec evil{"肝脏", 0, Tetrahedron(100, {200, 90, 80, 255}), "..evil/../x"};
  const std::string guid = AddStudy({evil});
  Opened o = Open(guid);
  ASSERT_TRUE(o.result.error);
  EXPECT_THROW(std::rethrow_exception(o.result.error), StudyLoadError);
  // The study is refused before any file is requested.
  EXPECT_EQ(recorder_->FileRequests(), 0u);
  // Only names that begin with the database's file name may exist here, which also allows files
  // the database keeps beside it.
  for (const auto& entry : fs::directory_iterator(data_.Path()))
    EXPECT_EQ(entry.path().filename().string().rfind("Orvanta.db", 0), 0u) << entry.path();
}

// No files is a success: the result holds a value, the model is empty and progress still ends at
// 1.
TEST_F(StudyServiceTest, StudyWithoutFilesLoadsEmpty) {
  Opened o = Open(AddStudy({}));
  ASSERT_TRUE(o.result.value) << DescribeFailure(o.result.error);
  EXPECT_EQ(o.model->ObjectCount(), 0u);
  EXPECT_EQ(o.progress.back(), 1);
}

TEST_F(StudyServiceTest, UnknownStudyIsANetworkFailure) {
  // This GUID was never stored on the server, so the load must report a network failure and not a
  // broken file.
  Opened o = Open(Text::NewGuid());
  ASSERT_TRUE(o.result.error);
  try {
    std::rethrow_exception(o.result.error);
  } catch (const StudyLoadError& e) {
    EXPECT_EQ(e.Failure(), StudyLoadFailure::Network);
  }
}

}  // namespace
}  // namespace Orvanta::Panel::Component
