// A measurement stored with the study and read back through the real service on
// loopback HTTPS (the Qt HTTP client), as the model page loads and saves overlays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <filesystem>
#include <random>

#include "core/test/temp_dir.h"
#include "core/text/guid.h"
#include "platform/qt/qt_background_tasks.h"
#include "platform/qt/qt_scheduler.h"
#include "server/storage/study_store.h"
#include "tools/measure.h"
#include "tools/overlay_upload.h"
#include "tools/test/tool_fixture.h"
#include "viewer/model_downloader.h"
#include "viewer/test/loopback_service.h"

namespace Orvanta::Model::Tools::Testing {
namespace {

namespace fs = std::filesystem;
constexpr const char* kPhone = "13900000019";
constexpr const char* kPassword = "toolspw01";

// Qt allows one application object and keeps references to argc and argv, so all of them are
// static. The object is created on the first call and never deleted.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "tools_service_test";
  static char* argv[] = {name, nullptr};
  static auto* app = new QCoreApplication(argc, argv);
  return *app;
}

// Waits for a stream while running the Qt event loop and returns its last value. The result is
// empty if the stream failed, ended without a value or took longer than 20 s; a failure is also
// stored in error when the caller passes one.
template <class T>
std::optional<T> Await(const Rx::Observable<T>& stream, std::exception_ptr* error = nullptr) {
  auto value = std::make_shared<std::optional<T>>();
  auto done = std::make_shared<bool>(false);
  Rx::Subscription s = stream.Subscribe([value](const T& v) { *value = v; },
                                        [done, error](std::exception_ptr e) {
                                          if (error) *error = e;
                                          *done = true;
                                        },
                                        [done] { *done = true; });
  QElapsedTimer clock;
  clock.start();
  while (!*done && clock.elapsed() < 20000) {
    // Network replies are delivered through this thread's event loop, so simply sleeping here
    // would keep them from arriving.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  // A time-out fails the test here, but the function still returns, so callers have to cope with
  // an empty result.
  EXPECT_TRUE(*done);
  // After this a late error cannot be written through the caller's pointer.
  s.Unsubscribe();
  return *value;
}

// Fixture that adds a real service to the tool scene. Each test gets its own server directory, one
// user and one study of that user, and is signed in before its body runs.
class OverlayServiceTest : public ToolFixture {
 protected:
  void SetUp() override {
    App();
    ToolFixture::SetUp();
    std::random_device random;
    // The process id and a random number keep runs at the same time out of each other's
    // directories.
    serverDir_ =
        fs::temp_directory_path() /
        ("orvanta-tools-service-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    service_ = std::make_unique<Orvanta::Testing::LoopbackService>(serverDir_, 4, 2);
    service_->AddUser("tools01", kPhone, "Tools", kPassword);
    Server::StudyRow study;
    study.guid = guid_ = Text::NewGuid();
    // The owner is the user added above, the one who signs in below.
    study.ownerId = "tools01";
    study.patientUID = "P1";
    study.patientName = "测试病人";
    study.displayName = "测试研究";
    study.studyType = 2;
    // The id is drawn and the row inserted in the same write session.
    service_->Context().storage.Write([&](Server::StorageSession& store) {
      study.id = store.NewStudyId();
      store.InsertStudy(study);
    });
    service_->Start();
    const auto login = Await(
        Orvanta::Testing::LoopbackService::SignIn(kPhone, kPassword, "TOOLS-TEST", scheduler_));
    // The checks run left to right, so nothing is read from an empty answer. A failure here also
    // keeps the test body from running.
    ASSERT_TRUE(login && login->code == 200 && login->data);
    Orvanta::Testing::LoopbackService::Authorize(login->data->token());
  }
  void TearDown() override {
    // The service goes first because its storage lives in the directory removed next. The error
    // code overload keeps a failed removal from throwing.
    service_.reset();
    std::error_code ec;
    fs::remove_all(serverDir_, ec);
  }

  // Fetches the overlays with a new downloader. If no value arrives, a default OverlayLoad is
  // returned, so callers check the code before using the list.
  Common::OverlayLoad Load(const std::string& guid) {
    Common::ModelDownloader downloader({&scheduler_, &background_, data_.Path(), nullptr}, 3);
    return Await(downloader.FetchOverlayInfo(guid)).value_or(Common::OverlayLoad{});
  }
  // Adds a further Measure to the same tissue group for the fixture's study. It starts without
  // measurements, which the tests use to stand for a reopened or an emptied page.
  Panel::Measure* NewMeasure() {
    auto* m = tissueGroup->AddComponent<Panel::Measure>();
    m->SetPureColorMaterial(MakePureColorMaterial(Color(1, 1, 1, 1)));
    m->SetARStudyGUID(guid_);
    Step();
    return m;
  }

  fs::path serverDir_;
  std::string guid_;
  std::unique_ptr<Orvanta::Testing::LoopbackService> service_;
  Platform::QtScheduler scheduler_;
  Platform::QtBackgroundTasks background_;
  Orvanta::Testing::TempDir data_;
};

TEST_F(OverlayServiceTest, AMeasurementIsStoredAndComesBack) {
  AddTissue("wall", Vec3(-0.1f, -0.1f, 0), Vec3(0.1f, 0.1f, 0.01f));
  LookFrom(Vec3(0, 0, -0.5f));
  const Common::OverlayLoad empty = Load(guid_);
  ASSERT_EQ(empty.code, 200);
  // A study without overlays gives a list that is present but empty, which is not the same as no
  // list.
  ASSERT_TRUE(empty.overlays && empty.overlays->empty());

  Panel::Measure* measure = NewMeasure();
  measure->SetActive(true);
  Tap(ScreenOf(Vec3(0, 0, 0)));
  Tap(ScreenOf(Vec3(0.0123f, 0, 0)));
  ASSERT_EQ(measure->Measurements().size(), 1u);
  ASSERT_TRUE(measure->HasChanged);
  // The code and list of the load go in together, since they decide whether this upload may be
  // sent.
  Panel::OverlayUpload upload(guid_, empty.code, empty.overlays);
  EXPECT_EQ(Await(upload.UploadOverlayData(*measure, scheduler_)), true);
  EXPECT_FALSE(measure->HasChanged);

  const Common::OverlayLoad back = Load(guid_);
  ASSERT_EQ(back.code, 200);
  ASSERT_TRUE(back.overlays);
  ASSERT_EQ(back.overlays->size(), 1u);
  EXPECT_EQ(back.overlays->front().name, "Line");
  // The service keeps the uid given by the client, so the stored line can be matched with the one
  // on screen.
  EXPECT_EQ(back.overlays->front().uid, measure->GetLineOverlays()[0].uid);
  measure->Destroy();
  measure->Root()->Destroy();
  Step();

  // Reopened: the same measurement, labelled as before.
  Panel::Measure* reopened = NewMeasure();
  Panel::OverlayUpload again(guid_, back.code, back.overlays);
  reopened->AddLineOverlays(again.LineOverlays());
  ASSERT_EQ(reopened->Measurements().size(), 1u);
  EXPECT_NEAR(reopened->Measurements()[0]->Distance(), 0.0123f, 2e-5);
  // The label is worked out again from the stored points and must read as it did before.
  EXPECT_EQ(reopened->Measurements()[0]->Label(), "12.3mm");

  // All deleted and saved: the service holds none.
  Panel::Measure* cleared = NewMeasure();
  EXPECT_EQ(Await(again.UploadOverlayData(*cleared, scheduler_)), true);
  const Common::OverlayLoad after = Load(guid_);
  ASSERT_TRUE(after.overlays);
  EXPECT_TRUE(after.overlays->empty());
}

TEST_F(OverlayServiceTest, AFailedLoadNeverUploads) {
  const Common::OverlayLoad unknown = Load(Text::NewGuid());  // not a study of this user
  EXPECT_NE(unknown.code, 200);
  Panel::Measure* measure = NewMeasure();
  // The study here is the valid one, so only the failed load's code and list can cause the
  // refusal.
  Panel::OverlayUpload upload(guid_, unknown.code, unknown.overlays);
  std::exception_ptr error;
  // Await has to return nothing at all; a delivered false would count as a value and fail this
  // check.
  EXPECT_FALSE(Await(upload.UploadOverlayData(*measure, scheduler_), &error));
  // Rethrowing a null exception pointer is undefined, so the test stops here if there is none.
  ASSERT_TRUE(error);
  EXPECT_THROW(std::rethrow_exception(error), Panel::OverlaysNotLoaded);
}

}  // namespace
}  // namespace Orvanta::Model::Tools::Testing
