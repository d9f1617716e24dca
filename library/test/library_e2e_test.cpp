// The study library end to end: the real app window under X driven by synthesized
// mouse and key input, against the real service (in this process, on loopback HTTPS)
// with its two demo accounts, extra studies seeded for paging and 500 for the scroll
// measurement. Screenshots of every page go to ORVANTA_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "account/login_status_manager.h"
#include "account/page/login.h"
#include "account/page/login_root.h"
#include "app/application.h"
#include "app/test/app_driver.h"
#include "library/page/cover_cache.h"
#include "library/page/folder_detail.h"
#include "library/page/home_page.h"
#include "library/page/mode_manage.h"
#include "library/page/model_list.h"
#include "library/page/search_model.h"
#include "server/auth/random.h"
#include "server/demo/demo_seeder.h"
#include "server/storage/study_store.h"
#include "server/study_server.h"
#include "server/time_util.h"
#include "ui/alerts/alert_content.h"
#include "ui/alerts/toast_content.h"
#include "ui/bars/bottom_tab_bar_item.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_manager.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Library {
namespace {

constexpr const char* kPassword = "Lib7Qz9Kqx";
constexpr int kMeasuredStudies = 500;

// Studies straight into the service's database: `count` of `owner`, newest first by
// their index, patient `patient` (empty: one patient each).
void SeedStudies(Server::ServerContext& ctx, const std::string& owner, int count,
                 const std::string& prefix, const std::string& patient, int studyType) {
  ctx.storage.Write([&](Server::StorageSession& store) {
    Server::StudyFilter all;
    const auto existing = store.Studies(owner, all);
    const std::string cover = existing.empty() ? std::string() : existing.front().coverImage;
    const auto now = ctx.clock->Now();
    for (int i = 0; i < count; ++i) {
      Server::StudyRow s;
      s.id = store.NewStudyId();
      s.guid = Server::Random::Guid();
      s.ownerId = owner;
      s.studyName = prefix + " CT";
      s.patientUID = patient.empty() ? prefix + "-" + std::to_string(i) : patient;
      s.patientName = "患者" + std::to_string(i);
      s.displayName = prefix + " " + std::to_string(i);
      s.patientBirthday = DateTime::FromParts(1950 + i % 50, 1 + i % 12, 1 + i % 28).value();
      s.checkDate = DateTime::FromParts(2024, 1 + i % 12, 1 + i % 28, 9, 30, 0).value();
      const auto created = now - std::chrono::hours(24 * 30) - std::chrono::minutes(i);
      s.createTime = Server::LocalDateTime(created);
      s.createdAt = Server::UnixMicros(created);
      s.studyType = studyType;
      s.coverImage = cover;
      store.InsertStudy(s);
    }
  });
}

class LibraryE2E : public App::Testing::AppDriver {
 protected:
  static void SetUpTestSuite() {
    App::Testing::EnsureGuiApp("orvanta_e2e");
    service = new App::Testing::DemoService(
        kPassword, [](Server::ServerContext& ctx, const auto& accounts) {
          const std::string first = accounts.at(0).id;
          // Three pages of the first department for the first account, and one folder.
          SeedStudies(ctx, first, 24, "分页", "", 2);
          SeedStudies(ctx, first, 3, "文件夹", "FOLDER-1", 2);
          // The scroll measurement's list, of the second account.
          SeedStudies(ctx, accounts.at(1).id, kMeasuredStudies, "滚动", "", 2);
        });
  }
  static void TearDownTestSuite() {
    delete service;
    service = nullptr;
  }

  void SetUp() override {
    AppDriver::SetUp();
    ASSERT_GE(service->accounts.size(), 2u);
  }
  void Start() { AppDriver::Start(*service); }
  void SignIn(const Server::DemoAccount& account) {
    AppDriver::SignIn(account, QString::fromLatin1(kPassword));
  }
  Panel::ModelList* WaitForList(size_t atLeast = 1) {
    auto* list = Tab<Panel::ModelList>(0);
    if (!list) return nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return list->Logic() && list->Logic()->CurrentModelList().size() >= atLeast; },
        15000));
    QTest::qWait(500);
    return list;
  }
  // A finger drag by `dy` window pixels over `item`, in steps of one frame; long ones
  // as several strokes that stay inside the window.
  void Drag(QQuickItem* item, int dy, int steps = 12) {
    const int stroke = 300;
    while (std::abs(dy) > stroke) {
      Drag(item, dy > 0 ? stroke : -stroke, steps);
      dy -= dy > 0 ? stroke : -stroke;
    }
    const QPoint from = Center(item) - QPoint(0, dy / 2);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
      QTest::mouseMove(window, from + QPoint(0, dy * i / steps), 16);
    }
    QTest::qWait(60);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy), 16);
    QTest::qWait(400);
  }
  QQuickItem* CellShowing(Common::ScrollGrideVertical* grid, int index) {
    for (const auto& view : grid->CellList())
      if (view && view->isVisible() && Common::ScrollTableCell::Of(view)->Index() == index)
        return view;
    return nullptr;
  }
  void AcceptAlert(const QString& title) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Visible<UI::AlertContent>() != nullptr; }, 5000));
    auto* alert = Visible<UI::AlertContent>();
    EXPECT_EQ(alert->AlertTitle()->property("text").toString(), title);
    Shot("alert-" + QString::number(++alerts));
    Tap(alert->ComfirmBtn());
  }

  static App::Testing::DemoService* service;
  int alerts = 0;
};

App::Testing::DemoService* LibraryE2E::service = nullptr;

TEST_F(LibraryE2E, BrowseSearchDeleteShareAcceptAndMeasureTheScroll) {
  const Server::DemoAccount& first = service->accounts[0];
  const Server::DemoAccount& second = service->accounts[1];
  Start();
  ASSERT_NO_FATAL_FAILURE(SignIn(first));

  // The list of the first department, its first page.
  Panel::ModelList* list = WaitForList(10);
  ASSERT_NE(list, nullptr);
  Library::StudyList& logic = *list->Logic();
  EXPECT_EQ(logic.DepartmentType(), "2");
  EXPECT_EQ(logic.CurrentModelList().size(), 10u);
  EXPECT_TRUE(list->Title().startsWith("所有存档（"));
  Shot("01-study-list");

  // Scroll down by hand, then pull up at the end for the next pages.
  Common::ScrollGrideVertical* grid = list->Scroll()->Grid();
  for (int page = 2; page <= 3; ++page) {
    for (int i = 0; i < 6 && logic.PageNum() < page; ++i) Drag(grid, -600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logic.PageNum() == page; }, 5000)) << page;
    QTest::qWait(800);
  }
  EXPECT_GT(logic.CurrentModelList().size(), 20u);
  Shot("02-list-paged");

  // Another department, then back: the cached entries at once, then the refresh.
  const auto buttons = list->Tabs()->Buttons();
  ASSERT_GE(buttons.size(), 2u);
  Tap(buttons[1]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic.DepartmentType() == "5"; }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !logic.IsRefresh(); }, 5000));
  ASSERT_FALSE(logic.CurrentModelList().empty());
  // The shorter list shows from its top.
  EXPECT_NE(CellShowing(grid, 0), nullptr);
  Shot("03-department-ortho");
  Tap(buttons[0]);
  EXPECT_EQ(logic.DepartmentType(), "2");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !logic.IsRefresh(); }, 5000));
  QTest::qWait(500);
  ASSERT_GE(logic.CurrentModelList().size(), 10u);

  // The folder of three studies.
  const auto& entries = logic.CurrentModelList();
  const auto folderAt = std::find_if(entries.begin(), entries.end(),
                                     [](const DOs::ModelListInfo& e) { return e.count == 3; });
  ASSERT_NE(folderAt, entries.end());
  const int folderIndex = int(folderAt - entries.begin());
  for (int i = 0; i < 8 && !CellShowing(grid, folderIndex); ++i) Drag(grid, 300);
  ASSERT_NE(CellShowing(grid, folderIndex), nullptr);
  Tap(CellShowing(grid, folderIndex));
  ASSERT_TRUE(WaitForPage("FolderDetail"));
  auto* folder = Top<Panel::FolderDetail>();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return folder->Logic()->CurrentModelList().size() == 3; }, 5000));
  QTest::qWait(500);
  EXPECT_EQ(folder->Title(), "所有存档（3）");
  Shot("04-folder");
  Tap(UI::FirstButton(folder->NavigationBar()->LeftNavigationItem()));
  ASSERT_TRUE(WaitForPage("LoginRoot"));

  // Search by a key, with Enter.
  Tap(Named("SearchBtn"));
  ASSERT_TRUE(WaitForPage("SearchModel"));
  auto* search = Top<Panel::SearchModel>();
  TypeInto(Named("SearchField", search->gameNode()), QStringLiteral("分页 1"));
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !search->Logic()->CurrentModelList().empty(); }, 5000));
  QTest::qWait(500);
  EXPECT_EQ(search->Logic()->History().Keys(), std::vector<std::string>{"分页 1"});
  Shot("05-search");
  Tap(Named("CancelBtn", search->gameNode()));
  ASSERT_TRUE(WaitForPage("LoginRoot"));

  // A single study opens the model page by its route; in a build without that page
  // the push is refused and the list stays.
  Drag(grid, 3000);  // back to the top
  for (int i = 0; i < 3; ++i) {
    if (logic.CurrentModelList()[size_t(i)].count != 1) continue;
    QString path;
    const bool modelPage =
        Utilities::RouteManager::Shared().TryGet(QStringLiteral("ModelDisplay"), path);
    Tap(CellShowing(grid, i));
    QTest::qWait(800);
    EXPECT_EQ(TopKey(), modelPage ? "ModelDisplay" : "LoginRoot");
    if (modelPage) {
      Nav().Pop(false);
      ASSERT_TRUE(WaitForPage("LoginRoot"));
    }
    break;
  }

  // Delete the study at the top of the list.
  const size_t before = logic.CurrentModelList().size();
  const std::string doomed = *logic.CurrentModelList().front().arStudies.displayName;
  Tap(Named("ChooseBtn"));
  ASSERT_TRUE(WaitForPage("ModeManage"));
  auto* manage = Top<Panel::ModeManage>();
  Common::ScrollGrideVertical* manageGrid = manage->Scroll()->Grid();
  Tap(CellShowing(manageGrid, 0));
  EXPECT_TRUE(manage->ActionsActive());
  EXPECT_EQ(manage->Title(), "已选择1项");
  Shot("06-manage-selected");
  Tap(Named("DeleteChooseBtn"));
  AcceptAlert("是否删除当前所选模型");
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !logic.IsRefresh() && !logic.CurrentModelList().empty() &&
               *logic.CurrentModelList().front().arStudies.displayName != doomed;
      },
      5000));
  EXPECT_LE(logic.CurrentModelList().size(), before);
  Shot("07-after-delete");

  // Share the two studies now at the top.
  std::vector<std::string> sharedNames;
  Tap(Named("ChooseBtn"));
  ASSERT_TRUE(WaitForPage("ModeManage"));
  manage = Top<Panel::ModeManage>();
  manageGrid = manage->Scroll()->Grid();
  Tap(CellShowing(manageGrid, 0));
  Tap(CellShowing(manageGrid, 1));
  ASSERT_EQ(manage->Selection().CheckModeList().size(), 2u);
  for (const auto& e : manage->Selection().CheckModeList())
    sharedNames.push_back(*e.arStudies.displayName);
  Tap(Named("ShareChooseBtn"));
  QQuickWindow* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
          if (w != window && w->isVisible()) sheet = qobject_cast<QQuickWindow*>(w);
        return sheet != nullptr;
      },
      5000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
  QTest::qWait(300);
  sheet->grabWindow().save(shots + "/08-share-sheet.png");
  QQuickItem* copy = sheet->findChild<QQuickItem*>("copyButton");
  ASSERT_NE(copy, nullptr);
  QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier,
                    copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2)).toPoint());
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  const QString message = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(message.startsWith("[")) << message.toStdString();
  EXPECT_TRUE(message.endsWith("复制本消息，打开览晰3D应用。"));
  Shot("09-shared");

  // The user's own tab, and signing out.
  auto* root = Top<Panel::LoginRoot>();
  Tap(root->TabBar()->BottomItems()[1]->ItemButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Named("LogoutBtn") != nullptr; }, 2000));
  QTest::qWait(300);
  Shot("10-mine");
  Tap(Named("LogoutBtn"));
  AcceptAlert("确定退出登录？");

  // The second account reads the message from the clipboard and accepts it.
  ASSERT_NO_FATAL_FAILURE(SignIn(second));
  AcceptAlert(QStringLiteral("%1给你分享了2例检查数据").arg(QString::fromStdString(first.id)));
  list = WaitForList(10);
  ASSERT_NE(list, nullptr);
  Library::StudyList& received = *list->Logic();
  auto holds = [&](const std::string& name) {
    for (const auto& e : received.CurrentModelList())
      if (e.arStudies.displayName == name) return true;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !received.IsRefresh() && holds(sharedNames[0]) && holds(sharedNames[1]); },
      8000));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
  Shot("11-received");

  // The measurement: every entry loaded, then a steady scroll through the whole list.
  received.pageSzie = 100;
  received.Refresh();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !received.IsRefresh(); }, 10000));
  while (received.LoadMoreOn()) {
    const int32_t page = received.PageNum();
    received.LoadMore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.IsLoading(); }, 10000)) << page;
  }
  const size_t total = received.CurrentModelList().size();
  ASSERT_GE(total, size_t(kMeasuredStudies));
  grid = list->Scroll()->Grid();
  QQuickItem* viewport = grid->Viewport();
  const double contentHeight = viewport->property("contentHeight").toDouble();
  const double step = grid->CellHeight() * 0.4;  // units per frame
  std::vector<double> frames;
  QElapsedTimer clock;
  qint64 last = -1;
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last >= 0) frames.push_back(double(now - last) / 1e6);
    last = now;
  });
  clock.start();
  double y = 0;
  std::vector<double> work;  // recycling and refilling the rows of one step
  while (y < contentHeight - viewport->height()) {
    y += step;
    QElapsedTimer stepClock;
    stepClock.start();
    viewport->setProperty("contentY", y);
    work.push_back(double(stepClock.nsecsElapsed()) / 1e6);
    // The next step once this one is on screen (an event loop, not polling, so the
    // figures hold no waiting of the test's own).
    QEventLoop shown;
    QObject::connect(window, &QQuickWindow::frameSwapped, &shown, &QEventLoop::quit);
    QTimer::singleShot(200, &shown, &QEventLoop::quit);
    shown.exec();
  }
  std::sort(work.begin(), work.end());
  QObject::disconnect(window, &QQuickWindow::frameSwapped, window, nullptr);
  Shot("12-scrolled-500");
  ASSERT_GT(frames.size(), 100u);
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  const double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / double(frames.size());
  const CoverCache& covers = CoverCache::Shared();
  std::printf(
      "scroll of %zu entries: %zu frames, frame time mean %.2f ms, median %.2f ms, p95 %.2f ms, "
      "max %.2f ms; row recycling per step median %.3f ms, max %.3f ms; cover cache %zu "
      "pictures, %.2f MiB (budget %.0f MiB), %zu pending\n",
      total, frames.size(), mean, sorted[sorted.size() / 2], sorted[sorted.size() * 95 / 100],
      sorted.back(), work[work.size() / 2], work.back(), covers.Count(),
      double(covers.Bytes()) / 1048576.0, double(CoverCache::kDefaultBudget) / 1048576.0,
      covers.Pending());
  EXPECT_LE(covers.Bytes(), CoverCache::kDefaultBudget);
  // Only the pool of row views exists, whatever the length of the list.
  EXPECT_LE(grid->CellList().size(), size_t(grid->Row() + 1));

  // Flicks by hand back up the list: frames while the view moves under the finger and
  // coasts after it.
  frames.clear();
  last = -1;
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last >= 0) frames.push_back(double(now - last) / 1e6);
    last = now;
  });
  const double flickFrom = viewport->property("contentY").toDouble();
  for (int i = 0; i < 10; ++i) {
    last = -1;  // the pauses between flicks are no frames
    const QPoint at = Center(grid) - QPoint(0, 150);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    for (int k = 1; k <= 6; ++k) QTest::mouseMove(window, at + QPoint(0, 50 * k), 8);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 300), 8);
    QTest::qWait(1200);
  }
  QObject::disconnect(window, &QQuickWindow::frameSwapped, window, nullptr);
  const double flicked = flickFrom - viewport->property("contentY").toDouble();
  ASSERT_GT(frames.size(), 30u);
  std::vector<double> flickSorted = frames;
  std::sort(flickSorted.begin(), flickSorted.end());
  const double flickMean =
      std::accumulate(frames.begin(), frames.end(), 0.0) / double(frames.size());
  int threads = 0;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
    std::fclose(status);
  }
  std::printf(
      "flicks by hand: %.0f units in %zu frames, frame time mean %.2f ms, median %.2f ms, p95 "
      "%.2f ms, max %.2f ms; cover cache %zu pictures, %.2f MiB; %u CPUs, %d threads in the "
      "process (app and service)\n",
      flicked, frames.size(), flickMean, flickSorted[flickSorted.size() / 2],
      flickSorted[flickSorted.size() * 95 / 100], flickSorted.back(), covers.Count(),
      double(covers.Bytes()) / 1048576.0, std::thread::hardware_concurrency(), threads);
  EXPECT_GT(flicked, 1000);
  EXPECT_LE(covers.Bytes(), CoverCache::kDefaultBudget);

  // The user's tab: the app's download-and-share image into the gallery.
  root = Top<Panel::LoginRoot>();
  Tap(root->TabBar()->BottomItems()[1]->ItemButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Named("DownloadAndShareBtn") != nullptr; }, 2000));
  QTest::qWait(300);
  Tap(Named("DownloadAndShareBtn"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Visible<Utilities::DownLoadShare>() != nullptr; }, 3000));
  QTest::qWait(400);
  Shot("13-download-share");
  Tap(Visible<Utilities::DownLoadShare>()->DownLoadBtn());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Visible<UI::ToastContent>() != nullptr; }, 5000));
  EXPECT_EQ(Visible<UI::ToastContent>()->ToastTitle()->property("text").toString(),
            "下载成功，请打开相册查看");
  EXPECT_EQ(Visible<Utilities::DownLoadShare>(), nullptr);
  const QString picture = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                          "/AR3D/DownLoadShare_3D.png";
  EXPECT_FALSE(QImage(picture).isNull()) << picture.toStdString();
  Shot("14-downloaded");
  QTest::qWait(2200);  // the toast goes

  // Clearing the cache: a study directory and a file go, the database stays.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(data + "/0a1b2c3d");
  QFile study(data + "/0a1b2c3d/tissue");
  ASSERT_TRUE(study.open(QIODevice::WriteOnly));
  study.write(QByteArray(2 * 1048576 + 5, 'x'));
  study.close();
  // Every file of the data directory counts, the model files of the study opened above too.
  qint64 bytes = 0;
  for (QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
       it.hasNext();) {
    it.next();
    bytes += it.fileInfo().size();
  }
  ASSERT_GE(bytes, 2 * 1048576);
  Tap(Named("ClearMemory"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Visible<UI::AlertContent>() != nullptr; }, 3000));
  const QString question = Visible<UI::AlertContent>()->AlertTitle()->property("text").toString();
  EXPECT_TRUE(question.startsWith(QStringLiteral("当前缓存%1MB").arg(bytes / 1048576)))
      << question.toStdString();
  AcceptAlert(question);
  QStringList left = QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  left.sort();
  EXPECT_EQ(left, (QStringList{"Orvanta.db", "Orvanta.db-shm", "Orvanta.db-wal"}));

  // Deleting the account signs out.
  Tap(Named("LogoffBtn"));
  AcceptAlert("是否确认注销？");
  ASSERT_TRUE(WaitForPage("Login"));
  Shot("15-account-deleted");
}

}  // namespace
}  // namespace Orvanta::Library
