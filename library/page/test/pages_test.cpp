// The library pages with their real templates, offscreen, on virtual time, against a
// scripted service: the management page's buttons, selection and failures, resume
// values between the pages, and the user's tab.
#include <gtest/gtest.h>

#include <QPointer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "account/login_status_manager.h"
#include "app/route_table.h"
#include "library/page/folder_detail.h"
#include "library/page/home_page.h"
#include "library/page/library_qml.h"
#include "library/page/mode_manage.h"
#include "library/page/model_list.h"
#include "net/network_link.h"
#include "net/observable_web_request.h"
#include "platform/fake/fake_platform.h"
#include "ui/alerts/alert_content.h"
#include "ui/alerts/toast_content.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/view_query.h"
#include "ui/test/page_test_support.h"
#include "ui/test/ui_test_support.h"

namespace Orvanta::Panel {
namespace {

using namespace std::chrono_literals;
using Platform::FakeHttpClient;
using Platform::HttpRequest;
using UI::Testing::Envelope;
using UI::Testing::FindAll;

// Ends with a slash, so the paths compared with it are written without a leading one.
constexpr const char* kHost = "https://svc.test/";

// Derives each field from the id so that expectations can be written by hand: Entry(13, 2) has
// GUID "guid13", patient "P13" and count 2. The user is "5", the one the fixture logs in.
DOs::ModelListInfo Entry(int32_t id, int32_t count = 1) {
  DOs::ModelListInfo e;
  e.count = count;
  e.arStudies.id = id;
  e.arStudies.arStudyGUID = "guid" + std::to_string(id);
  e.arStudies.patientUID = "P" + std::to_string(id);
  e.arStudies.userID = "5";
  e.arStudies.displayName = "study " + std::to_string(id);
  return e;
}

class LibraryPagesTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The application, the QML types and the routes have to exist before a
  // Navigator can create a page.
  static void SetUpTestSuite() {
    UI::Testing::EnsureApp();
    RegisterLibraryQmlTypes();
    App::RegisterRoutes();
  }

  // Host, HTTP client and session are in place before any test opens a page, because pages read
  // the user and send requests as they start. Resetting the shared session first drops what an
  // earlier test left in it.
  LibraryPagesTest() {
    Define::NetworkLink::SetHost(kHost);
    Common::ObservableWebRequest::SetHttpClient(&fake.http);
    LoginStatusManager::ResetShared();
    LoginStatusManager::Configure(fake.Get());
    DOs::UserLoginInfo user;
    user.id = "5";
    user.phone = "13812345678";
    user.pwd = "tok";
    user.loginCount = 3;
    LoginStatusManager::Shared().Login(user);
    fake.http.Script(
        [](const HttpRequest& r) { return r.url == std::string(kHost) + "api/Department"; },
        FakeHttpClient::Response(
            200, Envelope(200, "ok", R"([{"id":"1","name":"肝胆外科","type":"2"}])")));
  }
  // The navigator goes first and the deferred deletions are flushed, so the pages are destroyed
  // while the session and the HTTP client they use still exist.
  ~LibraryPagesTest() override {
    nav.reset();
    UI::Testing::UiFixture::FlushDeletes();
    LoginStatusManager::ResetShared();
    Common::ObservableWebRequest::SetHttpClient(nullptr);
  }

  // Time stands still unless advanced: the millisecond lets scheduled work and replies run, and
  // the frames let the grid lay itself out.
  void Start() {
    nav = std::make_unique<UI::Navigator>(QStringLiteral("ModelList"), f.root.get());
    f.Advance(1ms);
    f.Frames(2);
  }
  template <class T>
  T* Top() {
    // Gives null when the top page has another type, so a null check also verifies which page is
    // showing.
    return dynamic_cast<T*>(nav->TopPanel());
  }
  // Requests to a path, in order.
  std::vector<HttpRequest> Sent(const std::string& path) const {
    std::vector<HttpRequest> out;
    for (const auto& r : fake.http.Requests())
      if (r.url.rfind(std::string(kHost) + path, 0) == 0) out.push_back(r);
    return out;
  }
  QStringList Toasts() {
    QStringList texts;
    for (auto* toast : FindAll<UI::ToastContent>(f.root.get()))
      texts << toast->ToastTitle()->property("text").toString();
    return texts;
  }
  // Emits the button's signal directly, so it does not test whether the button is enabled. The
  // assertion leaves only this helper; the calling test goes on after a failure.
  void Click(QQuickItem* item) {
    QQuickItem* button = UI::FirstButton(item);
    ASSERT_NE(button, nullptr);
    QMetaObject::invokeMethod(button, "clicked");
    f.Advance(300ms);  // past the navigation throttle
  }
  // Opens the page with the same parameter the list's choose button passes, but without its
  // filtering of samples, so a test decides exactly which entries arrive.
  ModeManage* OpenManage(std::vector<DOs::ModelListInfo> entries) {
    QVariantMap info;
    info.insert(Define::RouteParameterKey::CurrentModelList, RecordValue(entries));
    EXPECT_TRUE(nav->PushNamed(QStringLiteral("ModeManage"), info, false));
    f.Advance(1ms);
    f.Frames(2);
    return Top<ModeManage>();
  }
  static bool ButtonOn(ModeManage* page, const char* name) {
    return UI::FirstButton(page->Named(QString::fromLatin1(name)))->property("enabled").toBool();
  }

  // The order of these members matters: the fake platform takes the fixture's scheduler, so the
  // fixture must be constructed before it and destroyed after it.
  UI::Testing::UiFixture f;
  Platform::FakePlatform fake{f.scheduler};
  std::unique_ptr<UI::Navigator> nav;
};

TEST_F(LibraryPagesTest, ManagementSelectsDeselectsAndStylesItsButtons) {
  Start();
  // With nothing to select, select-all must be off from the start.
  ModeManage* empty = OpenManage({});
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(ButtonOn(empty, "CheckAllBtn"));
  nav->Pop(false);

  ModeManage* page = OpenManage({Entry(12), Entry(13, 2)});
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(ButtonOn(page, "CheckAllBtn"));
  EXPECT_FALSE(ButtonOn(page, "DeleteChooseBtn"));
  EXPECT_FALSE(ButtonOn(page, "ShareChooseBtn"));
  EXPECT_EQ(page->Title(), "已选择0项");
  // Looks the icon up on each call, so it reads the colour after the latest redraw.
  auto icon = [&](const char* name) {
    return UI::ColorOf(UI::FirstImage(page->Named(QString::fromLatin1(name))));
  };
  // rgb() leaves alpha out, so the fading is checked separately, with a tolerance for rounding.
  EXPECT_EQ(icon("ShareChooseBtn").rgb(), QColor(62, 71, 82).rgb());
  EXPECT_NEAR(icon("ShareChooseBtn").alphaF(), 0.5, 0.01);

  // Index 1 is the entry that stands for two studies. The title still says one item, because
  // entries are counted and not the studies inside them.
  page->Scroll()->Grid()->CellClick(1);
  EXPECT_EQ(page->Title(), "已选择1项");
  EXPECT_TRUE(ButtonOn(page, "DeleteChooseBtn"));
  EXPECT_EQ(icon("DeleteChooseBtn").rgb(), QColor(201, 211, 230).rgb());
  EXPECT_NEAR(icon("DeleteChooseBtn").alphaF(), 1.0, 0.01);
  page->Scroll()->Grid()->CellClick(1);  // deselected again
  EXPECT_EQ(page->Title(), "已选择0项");
  EXPECT_FALSE(ButtonOn(page, "DeleteChooseBtn"));
  // Select-all starts from an empty selection here, so the title must reach both entries.
  Click(page->Named("CheckAllBtn"));
  EXPECT_EQ(page->Title(), "已选择2项");
  EXPECT_TRUE(ButtonOn(page, "ShareChooseBtn"));
}

TEST_F(LibraryPagesTest, AFailedDeletionKeepsThePageAndAShareReturnsToTheList) {
  Start();
  ModeManage* page = OpenManage({Entry(12), Entry(13, 2)});
  ASSERT_NE(page, nullptr);
  // Selects through the page instead of its button, since the button is covered by the test above.
  page->SelectAll();
  // The HTTP status is 200 while the code in the body is 500, which the page must treat as a
  // failure.
  fake.http.Script(
      [](const HttpRequest& r) { return r.url.find("BatchDelete") != std::string::npos; },
      FakeHttpClient::Response(200, Envelope(500, "服务器内部错误")), {}, 1);
  Click(page->Named("DeleteChooseBtn"));
  auto alerts = FindAll<UI::AlertContent>(f.root.get());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->AlertTitle()->property("text").toString(), "是否删除当前所选模型");
  // Nothing is sent until the alert is confirmed, so the request is looked for only after this
  // click.
  QMetaObject::invokeMethod(UI::FirstButton(alerts[0]->ComfirmBtn()), "clicked");
  f.Advance(1ms);
  const auto deletes = Sent("api/ARStudy/BatchDelete");
  ASSERT_EQ(deletes.size(), 1u);
  // Shows how entries are split: entry 12 has count 1 and goes by its study GUID, while entry 13
  // has count 2 and goes by its patient ID, which covers the whole folder.
  EXPECT_EQ(deletes[0].body, R"({"UserID":"5","PatientIDs":["P13"],"ARStudyGuid":["guid12"]})");
  EXPECT_EQ(Toasts(), QStringList{"服务器内部错误"});
  // Page and selection survive the failure, and the share below relies on that.
  EXPECT_EQ(nav->TopPanel(), page);
  EXPECT_EQ(page->Selection().CheckModeList().size(), 2u);

  // A cancelled share leaves the page; a shared one returns with "shareSuccess".
  fake.shareSheet.SetResult({Platform::ShareOutcome::Cancelled, ""});
  Click(page->Named("ShareChooseBtn"));
  f.Advance(1ms);
  EXPECT_EQ(nav->TopPanel(), page);
  fake.shareSheet.SetResult({Platform::ShareOutcome::Shared, "chat"});
  Click(page->Named("ShareChooseBtn"));
  // The longer wait lets the animated return to the list finish.
  f.Advance(1s);
  // Both attempts reached the share sheet, the cancelled one included, so the text checked is the
  // second.
  ASSERT_EQ(fake.shareSheet.SharedTexts().size(), 2u);
  EXPECT_EQ(fake.shareSheet.SharedTexts()[1], WriteShareMessage({"12", "13"}, "5"));
  EXPECT_NE(Top<ModelList>(), nullptr);
  // The toast comes from the list's OnResume, which shows that the resume value travelled between
  // the pages.
  EXPECT_TRUE(Toasts().contains("分享成功"));
}

TEST_F(LibraryPagesTest, LeavingAFolderThatHoldsOneStudyReloadsTheList) {
  Start();
  auto* list = Top<ModelList>();
  ASSERT_NE(list, nullptr);
  // The number of loads so far serves as a baseline, so the test does not depend on how many the
  // start makes.
  const size_t loads = Sent("api/ARStudy/GetARStudyList").size();
  EXPECT_GE(loads, 1u);
  fake.http.Script(
      [](const HttpRequest& r) { return r.url.find("FindARStudyList") != std::string::npos; },
      FakeHttpClient::Response(200, Envelope(200, "ok", R"({"Count":1,"ArStudies":[{"id":3}]})")));
  QVariantMap info;
  // The list believes the folder holds 3 studies, while the scripted service answers with 1. The
  // title checked below follows the service.
  info.insert(Define::RouteParameterKey::FolderOwnerInfo, RecordValue(Entry(4, 3)));
  ASSERT_TRUE(nav->PushNamed(QStringLiteral("FolderDetail"), info, false));
  f.Advance(1ms);
  auto* folder = Top<FolderDetail>();
  ASSERT_NE(folder, nullptr);
  // The query is built from the session user "5", the patient "P4" of entry 4 and the first page.
  EXPECT_EQ(Sent("api/ARStudy/FindARStudyList")[0].url,
            std::string(kHost) +
                "api/ARStudy/FindARStudyList?UserID=5&PatientUID=P4&pageSize=20&pageNum=1");
  EXPECT_EQ(folder->Title(), "所有存档（1）");
  folder->LeftItemAction();
  f.Advance(1s);
  // Compares with the pointer taken at the start, so the return must lead to the same list page
  // and not to a new one.
  EXPECT_EQ(nav->TopPanel(), list);
  // Exactly one more load: the list refreshes once on return.
  EXPECT_EQ(Sent("api/ARStudy/GetARStudyList").size(), loads + 1);
}

TEST_F(LibraryPagesTest, TheUsersTabShowsTheMaskedPhoneAndSavesTheShareImage) {
  const auto dir = std::filesystem::temp_directory_path() / "orvanta-pages-test-Orvanta";
  // Clears what an interrupted earlier run may have left, so that only the file written below
  // counts towards the cache size.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "study");
  // 5767168 bytes are 5.5 times 1048576. The alert must say 5MB, so the fraction is cut off and
  // not rounded up.
  std::ofstream(dir / "study" / "file", std::ios::binary) << std::string(5767168, 'x');
  // Replaced before the page opens, so the page works on the temporary directory from the start.
  fake.files = Platform::FakeAppFiles(dir.string(), dir.string());
  nav = std::make_unique<UI::Navigator>(QStringLiteral("HomePage"), f.root.get());
  f.Advance(1ms);
  auto* page = Top<HomePage>();
  ASSERT_NE(page, nullptr);
  // The fixture's phone number keeps its first three and last four digits; the four between them
  // are masked.
  EXPECT_EQ(page->Named("NameText")->property("text").toString(), "138****5678");
  EXPECT_EQ(page->Title(), "我的");

  page->ClearCache();
  auto alerts = FindAll<UI::AlertContent>(f.root.get());
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->AlertTitle()->property("text").toString(),
            "当前缓存5MB,\n是否确认清除缓存？");
  QMetaObject::invokeMethod(UI::FirstButton(alerts[0]->ComfirmBtn()), "clicked");
  // No time is advanced after the click, so the files must be gone as soon as it is handled.
  EXPECT_FALSE(std::filesystem::exists(dir / "study"));

  page->DownloadAndShare();
  auto* dialog = FindAll<Utilities::DownLoadShare>(f.root.get()).at(0);
  QMetaObject::invokeMethod(UI::FirstButton(dialog->DownLoadBtn()), "clicked");
  f.Advance(1ms);
  ASSERT_EQ(fake.gallery.SavedImages().size(), 1u);
  EXPECT_EQ(fake.gallery.SavedImages()[0].album, "AR3D");
  EXPECT_EQ(fake.gallery.SavedImages()[0].fileName, "DownLoadShare_3D.png");
  // A PNG file begins with one non-text byte followed by the letters PNG, so the check skips the
  // first byte.
  EXPECT_EQ(fake.gallery.SavedImages()[0].bytes.substr(1, 3), "PNG");
  EXPECT_TRUE(FindAll<Utilities::DownLoadShare>(f.root.get()).empty());
  EXPECT_TRUE(Toasts().contains("下载成功，请打开相册查看"));
  // Reached only when no ASSERT above has failed; otherwise the clean-up at the top of the next
  // run does this.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Orvanta::Panel
