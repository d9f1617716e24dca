#pragma once
// What the end-to-end tests share: the process's application object, the demo service
// as a process of its own, and a fixture that starts the app against a service, finds
// its pages and items and drives it with synthesized mouse and key input.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "account/page/login.h"
#include "app/application.h"
#include "ui/nav/navigator.h"

namespace Orvanta::App::Testing {

// Named as the app names itself, so its settings and keyring entries are the app's.
inline QGuiApplication& EnsureGuiApp(const char* name) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(name), nullptr};
  static QGuiApplication* app = [] {
    QGuiApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QGuiApplication::setApplicationName(QStringLiteral("Orvanta"));
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

// The service with its demo accounts (small, coarse models) on a free loopback port, in
// a temporary data directory; what it prints says where it listens and who the first
// demo account is.
struct DemoServiceProcess {
  QProcess process;
  QTemporaryDir data;
  QString url, ca, phone, userId;

  // `program` is the service's executable; false when it did not say where it listens
  // within 90 s.
  bool Start(const char* program, const char* demoPassword) {
    process.setProgram(QString::fromLocal8Bit(program));
    process.setArguments({"--demo", "--demo-small", "--demo-coarse", "--data", data.path(),
                          "--listen", "127.0.0.1:0", "--demo-password", demoPassword});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    QString out;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000 && !out.contains("demo account: phone 138")) {
      process.waitForReadyRead(200);
      out += QString::fromUtf8(process.readAllStandardOutput());
    }
    const auto take = [&out](const char* pattern) {
      return QRegularExpression(QString::fromLatin1(pattern)).match(out).captured(1);
    };
    url = take("listening on (\\S+)");
    ca = take("CA certificate: (\\S+)");
    phone = take("demo account: phone (\\d+)");
    userId = take("demo account: phone \\d+ \\(user id ([^)]+)\\)");
    return !url.isEmpty();
  }
  void Stop() {
    process.terminate();
    process.waitForFinished(5000);
  }
};

class AppE2EFixture : public ::testing::Test {
 protected:
  void TearDown() override { app.reset(); }

  // A start of the app against the service at `url` that trusts `ca`.
  void StartApp(const QString& url, const QString& ca, bool debugLog = true) {
    AppSettings settings;
    settings.host = url.toStdString();
    settings.caFile = ca.toStdString();
    settings.debugLog = debugLog;
    app = std::make_unique<Application>(settings);
    ASSERT_EQ(app->SetupError(), "");
    window = app->Window();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }

  UI::Navigator& Nav() const { return app->Launcher().navigator(); }
  QString TopKey() const {
    UI::IPanel* top = Nav().TopPanel();
    return top ? top->key() : QString();
  }
  bool WaitForPage(const QString& key, int ms = 20000) {
    const bool ok = QTest::qWaitFor([&] { return TopKey() == key; }, ms);
    QTest::qWait(700);  // slides and first frames
    return ok;
  }
  template <class T>
  T* Top() const {
    return dynamic_cast<T*>(Nav().TopPanel());
  }
  // A visible item named `name` inside the canvas (pages, alerts, dialogs).
  QQuickItem* Named(const QString& name, QQuickItem* under = nullptr) const {
    QQuickItem* root = under ? under : app->Canvas();
    for (QQuickItem* item : root->findChildren<QQuickItem*>(name))
      if (item->isVisible() && item->opacity() > 0) return item;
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
  // A click on the item's centre, then `settleMs` (default `tapSettleMs`) for what it
  // starts.
  void Tap(QQuickItem* item, int settleMs = -1) {
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, Center(item));
    QTest::qWait(settleMs < 0 ? tapSettleMs : settleMs);
  }
  // Replaces the field's text as typed; characters beyond ASCII come through the input
  // method, as an IME commits them.
  void TypeInto(QQuickItem* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    ASSERT_NO_FATAL_FAILURE(Tap(field, std::min(tapSettleMs, 100)));
    ASSERT_TRUE(field->hasActiveFocus()) << field->objectName().toStdString();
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
    QTest::qWait(60);
    ASSERT_EQ(field->property("text").toString(), text);
  }
  // The login page's form filled in (the agreement switched on) and sent.
  void SubmitLogin(const QString& phone, const QString& password) {
    auto* login = Top<Panel::Login>();
    ASSERT_NE(login, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeInto(login->accountIF, phone));
    ASSERT_NO_FATAL_FAILURE(TypeInto(login->passwordIF, password));
    if (!login->agreementToggle->property("checked").toBool()) Tap(login->agreementToggle);
    ASSERT_TRUE(login->LoginEnabled());
    ASSERT_NO_FATAL_FAILURE(Tap(login->loginButton));
  }
  // The window now, saved as `name`.png in `shots`.
  QImage Shot(const QString& name) {
    QTest::qWait(150);
    const QImage image = window->grabWindow();
    image.save(shots + "/" + name + ".png");
    return image;
  }

  std::unique_ptr<Application> app;
  QQuickWindow* window = nullptr;
  QString shots;
  int tapSettleMs = 60;
};

}  // namespace Orvanta::App::Testing
