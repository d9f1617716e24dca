// The app on the desktop: every page that exists, at the window sizes desktop users give
// it, with no control outside the window or under another; the login form from the
// keyboard; the usage without a display. The real app window under X against the real
// service on loopback HTTPS; screenshots of every page and size go to ORVANTA_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "account/page/form_helpers.h"
#include "account/page/login.h"
#include "account/page/password_modify_type.h"
#include "app/application.h"
#include "app/test/e2e_fixture.h"
#include "app/test/layout_check.h"
#include "library/page/model_list.h"
#include "library/study_list.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_manager.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace Orvanta::App {
namespace {

constexpr const char* kPassword = "Fit4Desk9Top";

// Phone-shaped (the opening size), a small landscape desktop window, a maximised
// 1280 x 1024 one, and a tablet in landscape.
const QSize kSizes[] = {{390, 844}, {900, 700}, {1280, 1024}, {1024, 768}};

class DesktopFitE2E : public Testing::AppE2EFixture {
 protected:
  void SetUp() override {
    Testing::EnsureGuiApp("orvanta_desktop_fit_e2e");
    ASSERT_TRUE(service.Start(ORVANTA_SERVER_BIN, kPassword)) << "the service did not start";
    shots = QStringLiteral(ORVANTA_E2E_SHOTS) + "/desktop-fit";
    QDir(shots).removeRecursively();
    QDir().mkpath(shots);
  }
  void TearDown() override {
    app.reset();
    service.Stop();
  }

  void Start() { StartApp(service.url, service.ca, false); }

  void Keys(const QString& text) {
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
    QTest::qWait(50);
  }
  static QColor Underline(QQuickItem* line) { return UI::ColorOf(UI::FirstImage(line)); }

  // The page (or dialog) now shown, at every size: a screenshot each, and no control
  // outside the window or under another.
  void CheckEverySize(const QString& name) {
    for (const QSize& size : kSizes) {
      SCOPED_TRACE(QStringLiteral("%1 at %2x%3")
                       .arg(name)
                       .arg(size.width())
                       .arg(size.height())
                       .toStdString());
      window->resize(size);
      ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }, 3000));
      QTest::qWait(250);  // layout and a frame
      const QImage image = window->grabWindow();
      image.save(
          QStringLiteral("%1/%2-%3x%4.png").arg(shots, name).arg(size.width()).arg(size.height()));
      QQuickItem* canvas = app->Canvas();
      const QRectF column = canvas->mapRectToScene(canvas->boundingRect());
      // The whole canvas is in the window: as wide as it on a phone-shaped window, a
      // centred column on a wider one, never cut at the bottom.
      EXPECT_NEAR(column.top(), 0, 0.5);
      EXPECT_NEAR(column.bottom(), size.height(), 0.5);
      EXPECT_NEAR(column.left(), size.width() - column.right(), 0.5);
      EXPECT_GE(column.left(), -0.5);
      const QRectF visible = column.intersected(QRectF(QPointF(0, 0), QSizeF(size)));
      const QStringList faults = Testing::LayoutFaults(canvas, visible);
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      EXPECT_GE(Testing::InteractiveItems(canvas).size(), 1) << "nothing to use";
    }
  }

  // One dictionary for every page pushed by key: each reads the keys it needs.
  QVariantMap Parameters() {
    using Key = Define::RouteParameterKey;
    QVariantMap info;
    info.insert(Key::Phone, service.phone);
    info.insert(Key::SMSCode, QStringLiteral("123456"));
    info.insert(Key::PwdModifyType, Panel::Form::TypeValue(Define::PasswordModifyType::Forgotton));
    Panel::ModelList* list = nullptr;
    for (auto* page : app->Canvas()->findChildren<Panel::ModelList*>()) list = page;
    if (!list || !list->Logic()) return info;
    const auto& entries = list->Logic()->CurrentModelList();
    info.insert(Key::CurrentModelList, Panel::RecordValue(entries));
    info.insert(Key::SelectTabList, Panel::RecordValue(list->Logic()->SelectContentList()));
    for (const auto& entry : entries) {
      const auto target = Library::TargetOf(entry);
      if (target == Library::EntryTarget::Folder && !info.contains(Key::FolderOwnerInfo))
        info.insert(Key::FolderOwnerInfo, Panel::RecordValue(entry));
      if (target == Library::EntryTarget::Study && !info.contains(Key::DisplayModel))
        info.insert(Key::DisplayModel, Panel::RecordValue(entry.arStudies));
    }
    if (!info.contains(Key::FolderOwnerInfo) && !entries.empty())
      info.insert(Key::FolderOwnerInfo, Panel::RecordValue(entries.front()));
    return info;
  }

  Testing::DemoServiceProcess service;
};

TEST_F(DesktopFitE2E, EveryPageFitsEveryWindowSizeAndTheLoginFormWorksFromTheKeyboard) {
  Start();
  ASSERT_EQ(TopKey(), "LaunchPanel");
  QTest::qWait(500);
  CheckEverySize("LaunchPanel");
  // Its login button leads on at once; on a slow machine the page may have moved on by
  // itself already (after 5 s).
  if (TopKey() == "LaunchPanel") Tap(Named("launchLogin"));
  ASSERT_TRUE(WaitForPage("Login", 2000));

  // The very first start asks the user to read the policy.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Named("agree") != nullptr; }, 10000));
  QTest::qWait(200);
  const QString policy = Named("policyText")->property("text").toString();
  EXPECT_TRUE(policy.contains(QStringLiteral("请您阅读"))) << policy.toStdString();
  EXPECT_FALSE(policy.contains(QStringLiteral("更新"))) << policy.toStdString();
  CheckEverySize("PolicyDialog");
  Tap(Named("agree"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Named("agree") == nullptr; }, 2000));
  CheckEverySize("Login");

  // The keyboard, at the last size: Tab moves the highlighted underline with the focus,
  // Enter submits only while the login button is enabled.
  auto* login = dynamic_cast<Panel::Login*>(Nav().TopPanel());
  ASSERT_NE(login, nullptr);
  const QColor lit = Utilities::ColorUtil::GetColorWithHeaxStr(u"#04856F");
  const QColor resting = Utilities::ColorUtil::GetColorWithHeaxStr(u"#BDC4CE");
  Tap(login->accountIF);
  ASSERT_TRUE(login->accountIF->hasActiveFocus());
  EXPECT_EQ(Underline(login->accountBottom), lit);
  Keys(service.phone);
  QTest::keyClick(window, Qt::Key_Return);  // no password yet: the button is disabled
  QTest::qWait(600);
  EXPECT_EQ(TopKey(), "Login");
  EXPECT_TRUE(login->IsActive());
  QTest::keyClick(window, Qt::Key_Tab);
  ASSERT_TRUE(login->passwordIF->hasActiveFocus());
  EXPECT_EQ(Underline(login->passwordBottom), lit);
  EXPECT_EQ(Underline(login->accountBottom), resting);
  Keys(QString::fromLatin1(kPassword));
  ASSERT_TRUE(login->LoginEnabled());
  QTest::keyClick(window, Qt::Key_Backtab);
  EXPECT_EQ(Underline(login->accountBottom), lit);
  EXPECT_EQ(Underline(login->passwordBottom), resting);
  QTest::keyClick(window, Qt::Key_Enter);
  ASSERT_TRUE(WaitForPage("LoginRoot"));

  // The root page once its list has come.
  Panel::ModelList* list = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* page : app->Canvas()->findChildren<Panel::ModelList*>()) list = page;
        return list && list->Logic() && !list->Logic()->CurrentModelList().empty();
      },
      20000));
  QTest::qWait(700);
  CheckEverySize("LoginRoot");

  // Every other page of the route table, pushed over the root as the app does.
  const QVariantMap info = Parameters();
  QStringList keys;
  for (const auto& [key, path] : Utilities::RouteManager::Shared().Routes()) keys << key;
  keys.sort();
  for (const QString& key : keys) {
    if (key == "LaunchPanel" || key == "Login" || key == "LoginRoot") continue;
    SCOPED_TRACE(key.toStdString());
    ASSERT_TRUE(Nav().PushNamed(key, info, false));
    QTest::qWait(800);
    EXPECT_EQ(TopKey(), key);
    CheckEverySize(key);
    Nav().Pop(false, std::nullopt);
    ASSERT_TRUE(WaitForPage("LoginRoot", 3000));
  }
  std::printf("checked %lld pages at %zu sizes; screenshots in %s\n",
              static_cast<long long>(keys.size()), std::size(kSizes), qPrintable(shots));
}

TEST(DesktopFitUsage, NeedsNoDisplay) {
  for (const char* program : {ORVANTA_APP_BIN, ORVANTA_VIEW_BIN, ORVANTA_GALLERY_BIN}) {
    SCOPED_TRACE(program);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    process.setProcessEnvironment(env);
    process.start(QString::fromLatin1(program), {"--help"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("usage: ")) << out.toStdString();
  }
}

}  // namespace
}  // namespace Orvanta::App
