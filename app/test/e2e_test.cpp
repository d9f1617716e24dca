// The app end to end: its real window under X, driven by synthesized mouse and key
// input, against the real service on loopback HTTPS, with the real credential store
// (a private keyring). Screenshots of every step go to ORVANTA_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "account/page/login.h"
#include "account/page/login_root.h"
#include "account/string_extension.h"
#include "app/application.h"
#include "app/test/e2e_fixture.h"
#include "app/test/secret_scan.h"
#include "ui/alerts/alert_content.h"
#include "ui/alerts/toast_content.h"
#include "ui/bars/bottom_tab_bar_item.h"
#include "ui/nav/navigator.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace Orvanta::App {
namespace {

// A password no file of the app may ever hold in clear.
constexpr const char* kPassword = "Sntl7Qz9Kq";

// Every Qt message (the app's log goes there) while the tests run.
std::mutex gLogMutex;
QStringList gLog;
// When the start-up component showed each page ("page: Login"), in ms of this clock.
QElapsedTimer gClock;
std::vector<std::pair<QString, qint64>> gPages;
void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
  std::lock_guard lock(gLogMutex);
  gLog << message;
  if (message.startsWith(QStringLiteral("page: ")))
    gPages.emplace_back(message.mid(6), gClock.elapsed());
  fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
qint64 PageShownAt(const QString& key) {
  std::lock_guard lock(gLogMutex);
  for (const auto& [page, at] : gPages)
    if (page == key) return at;
  return -1;
}

class AppE2E : public Testing::AppE2EFixture {
 protected:
  static void SetUpTestSuite() {
    Testing::EnsureGuiApp("orvanta_e2e");
    gClock.start();
    qInstallMessageHandler(CaptureLog);
    service = new Testing::DemoServiceProcess;
    service->Start(ORVANTA_SERVER_BIN, kPassword);
  }
  static void TearDownTestSuite() {
    service->Stop();
    delete service;
    service = nullptr;
    qInstallMessageHandler(nullptr);
  }

  void SetUp() override {
    ASSERT_FALSE(service->url.isEmpty()) << "the service did not start";
    ASSERT_EQ(service->phone, "13800000001");
    shots = QStringLiteral(ORVANTA_E2E_SHOTS) + "/" +
            QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(shots).removeRecursively();
    QDir().mkpath(shots);
  }

  // A start of the app.
  void Start() { StartApp(service->url, service->ca); }
  void Stop() {
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void TapAt(QQuickItem* item, QPointF local) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, item->mapToScene(local).toPoint());
    QTest::qWait(50);
  }
  // The colour drawn at a point of an item.
  static QColor PixelAt(const QImage& image, QQuickItem* item, QPointF local) {
    const QPointF scene = item->mapToScene(local);
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(scene.x() * ratio), int(scene.y() * ratio));
  }
  static bool Near(const QColor& a, const char* hex, int tolerance = 12) {
    const QColor b(QString::fromLatin1(hex));
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
  }

  // First start: the policy dialog comes with the login page; agree to it.
  void AgreeToPolicy() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named("agree") != nullptr; }, 10000));
    QTest::qWait(100);
    Shot("policy-dialog");
    Tap(Named("agree"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named("agree") == nullptr; }, 2000));
  }
  void SignInByHand(const QString& password) {
    auto* page = Top<Panel::Login>();
    ASSERT_NE(page, nullptr);
    TypeInto(page->accountIF, service->phone);
    TypeInto(page->passwordIF, password);
    ASSERT_TRUE(page->agreementToggle->property("checked").toBool());
    ASSERT_TRUE(page->LoginEnabled());
    Shot("credentials-typed");
    Tap(page->loginButton);
  }

  static Testing::DemoServiceProcess* service;
};

Testing::DemoServiceProcess* AppE2E::service = nullptr;

TEST_F(AppE2E, FirstStartShowsTheLaunchPageThenTheLoginPageAndSignsIn) {
  Start();
  ASSERT_EQ(TopKey(), "LaunchPanel");
  QTest::qWait(1000);
  QImage image = Shot("1-launch");
  auto* launch = app->Launcher().navigator().TopPanel()->gameNode();
  // The dark launch background, not the login page's flat one.
  EXPECT_EQ(TopKey(), "LaunchPanel");
  EXPECT_TRUE(Near(PixelAt(image, launch, QPointF(375, 10)), "#1A2A2D", 6));
  ASSERT_TRUE(QTest::qWaitFor([&] { return TopKey() == "Login"; }, 10000));
  // The launch page's 5 s, measured between the two page changes.
  const qint64 shown = PageShownAt("Login") - PageShownAt("LaunchPanel");
  EXPECT_GE(PageShownAt("LaunchPanel"), 0);
  std::printf("launch page shown for %lld ms\n", static_cast<long long>(shown));
  EXPECT_GE(shown, 4990);
  EXPECT_LE(shown, 5600);
  QTest::qWait(700);
  AgreeToPolicy();
  image = Shot("2-login");
  auto* page = Top<Panel::Login>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Near(PixelAt(image, page->gameNode(), QPointF(375, 10)), "#232830", 4));
  // Nothing typed yet: the login button is the half-transparent theme colour.
  EXPECT_FALSE(page->LoginEnabled());

  SignInByHand(QString::fromLatin1(kPassword));
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  image = Shot("3-root");
  auto* root = Top<Panel::LoginRoot>();
  ASSERT_NE(root, nullptr);
  // The tab bar at the bottom, the study tab selected.
  auto* bar = root->TabBar()->TabBar();
  EXPECT_TRUE(Near(PixelAt(image, bar, QPointF(5, bar->height() - 5)), "#1B1F26", 4));
  EXPECT_EQ(root->TabBar()->SelectedIndex(), 0);
  EXPECT_NE(Named("StudiesTab"), nullptr);
  EXPECT_EQ(QFile::exists(QDir::homePath() + "/.config/Orvanta/Orvanta.conf"), true);
}

TEST_F(AppE2E, WrongPasswordShowsTheServiceMessage) {
  Start();
  ASSERT_TRUE(WaitForPage("Login"));
  AgreeToPolicy();
  SignInByHand(QStringLiteral("Wrong12345"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Visible<UI::ToastContent>() != nullptr; }, 10000));
  auto* toast = Visible<UI::ToastContent>();
  EXPECT_EQ(toast->ToastTitle()->property("text").toString(), "账号或密码错误");
  const QImage image = Shot("wrong-password");
  EXPECT_TRUE(Near(PixelAt(image, toast->Content(), QPointF(20, toast->Content()->height() / 2)),
                   "#37455C", 6));
  EXPECT_EQ(TopKey(), "Login");
  EXPECT_TRUE(Top<Panel::Login>()->IsActive());
  // The toast goes after 2 s; the page stays.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Visible<UI::ToastContent>() == nullptr; }, 4000));
  EXPECT_EQ(TopKey(), "Login");
}

TEST_F(AppE2E, RestartSignsInAutomaticallyAndSignOutLeavesNoPasswordInFiles) {
  Start();
  ASSERT_TRUE(WaitForPage("Login"));
  AgreeToPolicy();
  SignInByHand(QString::fromLatin1(kPassword));
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  Stop();

  // A restart: straight to the login page, then signed in without any input.
  Start();
  EXPECT_EQ(TopKey(), "Login");
  Shot("1-restart-login");
  ASSERT_TRUE(WaitForPage("LoginRoot"));
  QImage image = Shot("2-restart-root");

  // Sign out on the user's tab.
  auto* root = Top<Panel::LoginRoot>();
  ASSERT_NE(root, nullptr);
  Tap(root->TabBar()->BottomItems()[1]->ItemButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Named("LogoutBtn") != nullptr; }, 2000));
  QTest::qWait(300);  // past the navigation throttle of the tab's buttons
  Shot("3-mine-tab");
  Tap(Named("LogoutBtn"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Visible<UI::AlertContent>() != nullptr; }, 2000));
  Shot("4-sign-out-alert");
  auto* alert = Visible<UI::AlertContent>();
  EXPECT_EQ(alert->AlertTitle()->property("text").toString(), "确定退出登录？");
  Tap(alert->ComfirmBtn());
  ASSERT_TRUE(WaitForPage("Login"));
  Shot("5-signed-out");
  auto* page = Top<Panel::Login>();
  EXPECT_EQ(page->accountIF->property("text").toString(), service->phone);
  EXPECT_FALSE(page->agreementToggle->property("checked").toBool());
  QTest::qWait(1500);  // the sign-out request, and no automatic login
  EXPECT_EQ(TopKey(), "Login");
  Stop();

  // The next start does not sign in by itself either.
  Start();
  ASSERT_TRUE(WaitForPage("Login"));
  QTest::qWait(2000);
  EXPECT_EQ(TopKey(), "Login");
  Stop();

  // Sentinel scan: neither the password nor its digest in any file of the home (the
  // app's data, configuration and cache directories, the keyring's encrypted file).
  const QList<QByteArray> secrets = {
      QByteArray(kPassword),
      QByteArray::fromStdString(*Utilities::StringExtension::MD5(std::string(kPassword)))};
  EXPECT_GE(Testing::ExpectNoSecretInFiles(QDir::homePath(), secrets), 2);  // prefs, keyring
  QFile prefs(QDir::homePath() + "/.config/Orvanta/Orvanta.conf");
  ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
  EXPECT_TRUE(prefs.readAll().contains("AccountKey=" + service->phone.toUtf8()));
  // Nor in the log, which ran at debug level throughout.
  std::lock_guard lock(gLogMutex);
  EXPECT_FALSE(gLog.isEmpty());
  Testing::ExpectNoSecretInLog(gLog, secrets);
}

}  // namespace
}  // namespace Orvanta::App
