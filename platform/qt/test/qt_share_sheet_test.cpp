// The desktop share dialog, driven through its QML buttons.
#include "platform/qt/qt_share_sheet.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <optional>

#include "platform/qt/test/qt_test_app.h"

namespace Orvanta::Platform {
namespace {

using Testing::EnsureApp;
using Testing::Spin;
using Testing::WaitUntil;

QStringList* gWarnings = nullptr;

// Debug and info messages are let go; warnings and worse are kept. QML reports its binding and
// type errors as warnings, so a faulty dialog fails the test in TearDown even when its buttons
// work.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg && gWarnings) gWarnings->push_back(message);
}

class QtShareSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    gWarnings = &warnings_;
    previous_ = qInstallMessageHandler(CollectWarnings);
    // A known text, so that a test can tell an untouched clipboard from one that was written to.
    QGuiApplication::clipboard()->setText("before");
  }
  void TearDown() override {
    qInstallMessageHandler(previous_);
    gWarnings = nullptr;
    EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join('\n').toStdString();
  }

  // Emits the button's clicked signal by name, which needs no mouse position or focus. The call is
  // direct, so the handlers have run when it returns.
  static void Click(QQuickWindow* dialog, const char* button) {
    QObject* b = dialog->findChild<QObject*>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "clicked"));
  }

  QStringList warnings_;
  QtMessageHandler previous_ = nullptr;
};

TEST_F(QtShareSheetTest, CopyReportsSharedOnceTheClipboardHoldsTheText) {
  QtShareSheet sheet;
  const std::string message = "[JGlkOjEyLDEzJHU6Nzc=]\n复制本消息，打开应用。";
  std::optional<ShareResult> result;
  auto sub = sheet.Share(message, [&](ShareResult r) { result = r; });
  QQuickWindow* dialog = sheet.Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  QObject* text = dialog->findChild<QObject*>("shareTextArea");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->property("text").toString().toStdString(), message);
  // Gives a premature report the time to arrive before its absence is checked.
  Spin(20);
  EXPECT_FALSE(result.has_value()) << "reported before a choice";

  Click(dialog, "copyButton");
  // No wait here: the report must come within the click itself, and the clipboard already holds
  // the message by then.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, ShareOutcome::Shared);
  EXPECT_EQ(result->target, "clipboard");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), message);
  EXPECT_EQ(sheet.Dialog(), nullptr);
}

TEST_F(QtShareSheetTest, CancelOrClosingReportsCancelledAndCopiesNothing) {
  QtShareSheet sheet;
  std::vector<ShareOutcome> outcomes;
  auto record = [&](ShareResult r) { outcomes.push_back(r.outcome); };

  sheet.Share("first", record);
  Click(sheet.Dialog(), "cancelButton");
  sheet.Share("second", record);
  sheet.Dialog()->close();
  // Closing the window may report later than the button does, so this one is waited for.
  ASSERT_TRUE(WaitUntil([&] { return outcomes.size() == 2; }));
  // A new share while one is open cancels the open one.
  sheet.Share("third", record);
  sheet.Share("fourth", record);
  // The first two and the third, which the fourth replaced. The fourth is still open and has
  // reported nothing.
  EXPECT_EQ(outcomes, (std::vector<ShareOutcome>(3, ShareOutcome::Cancelled)));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("before"));
}

TEST_F(QtShareSheetTest, EndedSubscriptionClosesWithoutAReport) {
  QtShareSheet sheet;
  bool heard = false;
  auto sub = sheet.Share("text", [&](ShareResult) { heard = true; });
  // QPointer turns null when the window is deleted. The sheet lets go of the dialog at once, but
  // the window itself may be destroyed a little later, hence the wait.
  QPointer<QQuickWindow> dialog = sheet.Dialog();
  ASSERT_TRUE(dialog);
  sub.Unsubscribe();
  EXPECT_EQ(sheet.Dialog(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return dialog.isNull(); }));
  EXPECT_FALSE(heard);
}

}  // namespace
}  // namespace Orvanta::Platform
