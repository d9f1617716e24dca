#pragma once
// Driving the real app window in an end-to-end test: the demo service in this process on
// loopback HTTPS (the demo accounts, quick coarse models), the app started against it,
// sign-in through the login page, and real mouse, key and input-method events into the
// window. Screenshots go to ORVANTA_E2E_SHOTS/<test name>/.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/page/login.h"
#include "account/page/login_root.h"
#include "app/application.h"
#include "server/demo/demo_seeder.h"
#include "server/study_server.h"
#include "ui/alerts/alert_content.h"
#include "ui/alerts/toast_content.h"
#include "ui/bars/bottom_tab_bar_item.h"
#include "ui/nav/navigator.h"

namespace Orvanta::App::Testing {

inline QGuiApplication& EnsureApp() {
  static int argc = 1;
  static char name[] = "orvanta_e2e";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QGuiApplication::setApplicationName(QStringLiteral("Orvanta"));
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

// The demo service with its accounts, in a temporary data directory.
struct DemoService {
  // `seed` adds to the demo data before the service starts.
  using Seed = std::function<void(Server::ServerContext&, const std::vector<Server::DemoAccount>&)>;
  explicit DemoService(const std::string& password, const Seed& seed = {}) {
    Server::ServerSettings settings;
    settings.dataDir = data.path().toStdString();
    settings.port = 0;
    settings.passwordCost = Server::PasswordCost::Minimum();
    server = std::make_unique<Server::StudyServer>(settings);
    Server::DemoOptions demo;
    demo.password = password;
    demo.large = false;
    // Rough meshes seed quickly; ORVANTA_DEMO_COARSEN=1 gives the demo's own (figures).
    demo.coarsen = 3;
    if (const char* c = std::getenv("ORVANTA_DEMO_COARSEN")) demo.coarsen = std::stof(c);
    demo.verbose = false;
    accounts = Server::DemoSeeder(server->Context(), demo).Seed();
    if (seed) seed(server->Context(), accounts);
    server->Start();
  }
  ~DemoService() { server->Stop(); }

  QTemporaryDir data;
  std::unique_ptr<Server::StudyServer> server;
  std::vector<Server::DemoAccount> accounts;
};

class AppDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    shots = QStringLiteral(ORVANTA_E2E_SHOTS) + "/" +
            QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(shots).removeRecursively();
    QDir().mkpath(shots);
  }
  void TearDown() override { Stop(); }

  void Start(const DemoService& service) {
    AppSettings settings;
    settings.host = service.server->BaseUrl();
    settings.caFile = service.server->CaCertificate().string();
    settings.debugLog = true;
    app = std::make_unique<Application>(settings);
    ASSERT_EQ(app->SetupError(), "");
    window = app->Window();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void Stop() {
    app.reset();
    window = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  UI::Navigator& Nav() { return app->Launcher().navigator(); }
  QString TopKey() {
    UI::IPanel* top = Nav().TopPanel();
    return top ? top->key() : QString();
  }
  bool WaitForPage(const QString& key, int ms = 20000) {
    const bool ok = QTest::qWaitFor([&] { return TopKey() == key; }, ms);
    QTest::qWait(700);  // slides and first frames
    return ok;
  }
  template <class T>
  T* Top() {
    return dynamic_cast<T*>(Nav().TopPanel());
  }
  template <class T>
  T* Tab(int index) {
    auto* root = Top<Panel::LoginRoot>();
    if (!root) return nullptr;
    auto* item = root->TabBar()->BottomItems().at(size_t(index));
    return dynamic_cast<T*>(item->panelConfiguration()->Panel());
  }
  // A visible item named `name` inside the canvas (pages, alerts, dialogs).
  QQuickItem* Named(const QString& name, QQuickItem* under = nullptr) const {
    QQuickItem* root = under ? under : app->Canvas();
    for (QQuickItem* item : root->findChildren<QQuickItem*>(name))
      if (item->isVisible() && item->opacity() > 0) return item;
    return nullptr;
  }
  // The same by the visual tree (items made from templates at run time).
  static QQuickItem* Find(QQuickItem* in, const QString& name) {
    if (!in) return nullptr;
    for (QQuickItem* child : in->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = Find(child, name)) return found;
    }
    return nullptr;
  }
  template <class T>
  T* Visible() const {
    for (T* item : app->Canvas()->findChildren<T*>())
      if (item->isVisible()) return item;
    return nullptr;
  }
  QPoint Center(QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }
  void Tap(QQuickItem* item, int settle = 300) {
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, Center(item));
    QTest::qWait(settle);  // past the navigation throttle
  }
  void TapAt(QPoint at, int settle = 300) {
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(settle);
  }
  void Drag(QPoint from, QPoint to, int steps = 10) {
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::qWait(40);
    for (int i = 1; i <= steps; ++i) {
      QTest::mouseMove(window, from + (to - from) * i / steps);
      QTest::qWait(30);  // a frame or two per step
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    QTest::qWait(200);
  }
  void Key(Qt::Key key) {
    QTest::keyClick(window, key);
    QTest::qWait(300);
  }
  // Latin letters as keys, anything else committed through the input method.
  void TypeInto(QQuickItem* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    Tap(field, 100);
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    for (const QChar c : text) {
      if (c.unicode() < 128) {
        QTest::keyClick(window, char(c.unicode()));
      } else {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(window->focusObject(), &commit);
      }
    }
    QTest::qWait(50);
  }
  QImage Shot(const QString& name) {
    QTest::qWait(150);
    const QImage image = window->grabWindow();
    image.save(shots + "/" + name + ".png");
    return image;
  }
  void AgreeToPolicy() {
    if (!QTest::qWaitFor([&] { return Named("agree") != nullptr; }, 4000)) return;
    QTest::qWait(100);
    Tap(Named("agree"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Named("agree") == nullptr; }, 2000));
  }
  void SignIn(const Server::DemoAccount& account, const QString& password) {
    ASSERT_TRUE(WaitForPage("Login"));
    AgreeToPolicy();
    auto* page = Top<Panel::Login>();
    ASSERT_NE(page, nullptr);
    TypeInto(page->accountIF, QString::fromStdString(account.phone));
    TypeInto(page->passwordIF, password);
    if (!page->agreementToggle->property("checked").toBool()) Tap(page->agreementToggle);
    Tap(page->loginButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return TopKey() == "LoginRoot" || TopKey() == "UserInfo"; }, 20000));
    if (TopKey() == "UserInfo") {
      // A first sign-in asks for the profile first; this run skips it.
      ASSERT_TRUE(QTest::qWaitFor([&] { return Named("skip") != nullptr; }, 2000));
      QTest::qWait(700);
      Tap(Named("skip"));
    }
    ASSERT_TRUE(WaitForPage("LoginRoot"));
  }
  // The two-button alert on screen, or null.
  UI::AlertContent* Alert() const { return Visible<UI::AlertContent>(); }
  // The texts of the toasts on screen.
  QStringList Toasts() const {
    QStringList texts;
    for (UI::ToastContent* toast : app->Canvas()->findChildren<UI::ToastContent*>())
      if (toast->isVisible() && toast->ToastTitle())
        texts << toast->ToastTitle()->property("text").toString();
    return texts;
  }
  bool WaitForToast(const QString& text, int ms = 10000) {
    return QTest::qWaitFor([&] { return Toasts().contains(text); }, ms);
  }

  QString shots;
  std::unique_ptr<Application> app;
  QQuickWindow* window = nullptr;
};

}  // namespace Orvanta::App::Testing
