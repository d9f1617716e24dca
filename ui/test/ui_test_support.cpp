/*
 * Sets up what a UI test needs and takes it down again in a fixed order. The application is
 * created once, on first use, and each fixture then builds its own engine, context and root item
 * on it. Qt messages go through one handler into a shared list, which the trap empties at the end
 * of its scope, turning each entry into a test failure. Because that list is a single global, only
 * one trap may be alive at a time.
 */
#include "ui/test/ui_test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <mutex>

namespace Orvanta::UI::Testing {
namespace {

// Guards the list below, since Qt may call a message handler from any thread.
std::mutex gMutex;
// Null while no trap is alive; the handler then drops the message.
QStringList* gMessages = nullptr;

void Handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  // The offscreen platform's own notices are not ours.
  if (message.contains(QStringLiteral("XDG_RUNTIME_DIR")) ||
      message.contains(QStringLiteral("This plugin does not support propagateSizeHints")))
    return;
  std::lock_guard lock(gMutex);
  if (gMessages) gMessages->push_back(message);
}

}  // namespace

QGuiApplication& EnsureApp() {
  // QGuiApplication keeps references to argc and argv, so both must live as long as the
  // application, which is never deleted.
  static int argc = 1;
  static char name[] = "orvanta_ui_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    auto* a = new QGuiApplication(argc, argv);
    Platform::ScreenMetrics metrics{390, 844, 460, 3, {}};
    InstallUi(metrics);
    return a;
  }();
  return *app;
}

MessageTrap::MessageTrap() {
  std::lock_guard lock(gMutex);
  gMessages = new QStringList;
  previous_ = qInstallMessageHandler(Handler);
}

MessageTrap::~MessageTrap() {
  // The old handler is restored before the list is read. Take locks the mutex itself, so it has to
  // run before the lock below; the mutex is not recursive.
  qInstallMessageHandler(previous_);
  const QStringList rest = Take();
  for (const auto& m : rest) ADD_FAILURE() << "Qt warning: " << m.toStdString();
  std::lock_guard lock(gMutex);
  delete gMessages;
  gMessages = nullptr;
}

QStringList MessageTrap::Take() {
  std::lock_guard lock(gMutex);
  QStringList out;
  if (gMessages) std::swap(out, *gMessages);
  return out;
}

LogCapture::LogCapture() {
  Log::SetDebugEnabled(true);
  // The sink holds a pointer to this object, which is why the destructor must remove it.
  Log::SetSink([this](Log::Level level, std::string_view line) {
    (level == Log::Level::Debug ? debug : error).emplace_back(line);
  });
}

LogCapture::~LogCapture() {
  Log::SetSink(nullptr);
  Log::SetDebugEnabled(false);
}

UiFixture::UiFixture() {
  EnsureApp();
  engine = std::make_unique<QQmlEngine>();
  context = std::make_unique<UiContext>(*engine, scheduler, &screen, &backKey);
  root = std::make_unique<QQuickItem>();
  root->setSize(QSizeF(750, 1334));
  context->AttachTo(root.get());
  context->Touch().SetScreenWidth(750);
}

UiFixture::~UiFixture() {
  // Items go first, and their deferred deletions run while the context and engine still exist. The
  // engine goes last, after the components built on it.
  root.reset();
  FlushDeletes();
  components.clear();
  context.reset();
  engine.reset();
  FlushDeletes();
}

QQmlComponent* UiFixture::Inline(const QString& body) {
  auto component = std::make_unique<QQmlComponent>(engine.get());
  const QString source =
      QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Orvanta.UI\n") + body;
  component->setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/Orvanta/Test/Inline.qml")));
  // A QML error is recorded as a failure, but the component is still returned. The fixture owns
  // it, so the pointer stays valid until the fixture ends.
  if (component->isError()) ADD_FAILURE() << component->errorString().toStdString();
  components.push_back(std::move(component));
  return components.back().get();
}

QQuickItem* UiFixture::Create(const QString& body, QQuickItem* parent) {
  return context->Instantiate(Inline(body), parent ? parent : root.get());
}

void UiFixture::FlushDeletes() {
  // Deferred deletions normally wait for an event loop, and none runs in these tests, so they are
  // sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace Orvanta::UI::Testing
