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
#include "app/test/e2e_fixture.h"
#include "server/demo/demo_seeder.h"
#include "server/study_server.h"
#include "ui/alerts/alert_content.h"
#include "ui/alerts/toast_content.h"
#include "ui/bars/bottom_tab_bar_item.h"
#include "ui/nav/navigator.h"

namespace Orvanta::App::Testing {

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

// The shared fixture with the service in this process, a slower tap (past the
// navigation throttle) and the model page's gestures, alerts and toasts.
class AppDriver : public AppE2EFixture {
 protected:
  AppDriver() { tapSettleMs = 300; }
  void SetUp() override {
    EnsureGuiApp("orvanta_e2e");
    shots = QStringLiteral(ORVANTA_E2E_SHOTS) + "/" +
            QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(shots).removeRecursively();
    QDir().mkpath(shots);
  }
  void TearDown() override { Stop(); }

  void Start(const DemoService& service) {
    StartApp(QString::fromStdString(service.server->BaseUrl()),
             QString::fromStdString(service.server->CaCertificate().string()));
  }
  void Stop() {
    app.reset();
    window = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  template <class T>
  T* Tab(int index) {
    auto* root = Top<Panel::LoginRoot>();
    if (!root) return nullptr;
    auto* item = root->TabBar()->BottomItems().at(size_t(index));
    return dynamic_cast<T*>(item->panelConfiguration()->Panel());
  }
  // An item by the visual tree (items made from templates at run time).
  static QQuickItem* Find(QQuickItem* in, const QString& name) {
    if (!in) return nullptr;
    for (QQuickItem* child : in->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = Find(child, name)) return found;
    }
    return nullptr;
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
  void AgreeToPolicy() {
    if (!QTest::qWaitFor([&] { return Named("agree") != nullptr; }, 4000)) return;
    QTest::qWait(100);
    Tap(Named("agree"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Named("agree") == nullptr; }, 2000));
  }
  void SignIn(const Server::DemoAccount& account, const QString& password) {
    ASSERT_TRUE(WaitForPage("Login"));
    AgreeToPolicy();
    ASSERT_NO_FATAL_FAILURE(SubmitLogin(QString::fromStdString(account.phone), password));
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
};

}  // namespace Orvanta::App::Testing
