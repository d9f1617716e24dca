/*
 * Checks that lines written through Log come out as Qt messages with the expected type, category
 * and text. A message handler put in place of Qt's own appends what it receives to a list in the
 * fixture, and the fixture sets up handler and sink before the test and takes both down after it.
 * The test first follows the debug switch as the environment set it, then changes it at run time.
 */
#include "platform/qt/qt_log_sink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/log/log.h"

namespace Orvanta::Platform {
namespace {

struct Captured {
  QtMsgType type;
  std::string category;
  std::string text;
};
// A Qt message handler is a plain function without user data, so it finds the running fixture's
// list through this pointer.
std::vector<Captured>* gCaptured = nullptr;

void Capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (gCaptured) {
    // The category may be null, and a std::string must not be built from a null pointer.
    gCaptured->push_back({type, context.category ? context.category : "", message.toStdString()});
  }
}

class QtLogSinkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gCaptured = &captured_;
    previous_ = qInstallMessageHandler(Capture);
    InstallQtLogSink();
  }
  // The pointer is cleared last, once the handler that reads it is out of place; captured_ dies
  // with the fixture.
  void TearDown() override {
    Log::SetSink(nullptr);
    qInstallMessageHandler(previous_);
    gCaptured = nullptr;
  }
  std::vector<Captured> captured_;
  QtMessageHandler previous_ = nullptr;
};

// ORVANTA_DEBUG is set per test program: "0" in one, "1" in the other.
bool DebugByEnvironment() {
  const char* value = std::getenv("ORVANTA_DEBUG");
  return value && std::string(value) == "1";
}

// Built twice, as two programs; each needs its own test names.
#ifndef ORVANTA_LOG_TEST_SUITE
#define ORVANTA_LOG_TEST_SUITE QtLogSinkTest
#endif
class ORVANTA_LOG_TEST_SUITE : public QtLogSinkFixture {};

TEST_F(ORVANTA_LOG_TEST_SUITE, DebugLinesFollowTheSwitchErrorsAlwaysGoOut) {
  ASSERT_NE(std::getenv("ORVANTA_DEBUG"), nullptr) << "ctest sets ORVANTA_DEBUG for this program";
  EXPECT_EQ(Log::DebugEnabled(), DebugByEnvironment());

  Log::Debug("MacAddress: A45E60C21F0B");
  Log::Error("Row template missing");
  if (DebugByEnvironment()) {
    ASSERT_EQ(captured_.size(), 2u);
    EXPECT_EQ(captured_[0].type, QtDebugMsg);
    EXPECT_EQ(captured_[0].category, "orvanta.debug");
    EXPECT_EQ(captured_[0].text, "MacAddress: A45E60C21F0B");
    // Drops the debug line so that the checks below fit both programs.
    captured_.erase(captured_.begin());
  }
  ASSERT_EQ(captured_.size(), 1u);
  EXPECT_EQ(captured_[0].type, QtCriticalMsg);
  EXPECT_EQ(captured_[0].category, "orvanta");
  EXPECT_EQ(captured_[0].text, "Row template missing");

  captured_.clear();
  // The run-time switch overrides the environment, so from here both programs expect the same
  // single line.
  Log::SetDebugEnabled(true);
  Log::Debug("加载模型");
  Log::SetDebugEnabled(false);
  Log::Debug("hidden");
  ASSERT_EQ(captured_.size(), 1u);
  EXPECT_EQ(captured_[0].category, "orvanta.debug");
  EXPECT_EQ(captured_[0].text, "加载模型");
}

}  // namespace
}  // namespace Orvanta::Platform
