#pragma once
// The --screenshots walk of the UI programs: one step after another, each an action and
// then, after its wait, a PNG of the window named after the step into a directory (an
// unnamed step takes none), its path printed; the application quits after the last step,
// or exits with 2 when a file cannot be written.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QString>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/rx/scheduler.h"
#include "core/rx/subscription.h"

namespace Orvanta::UI {

struct ScreenshotStep {
  const char* name;  // empty: no screenshot after this step
  std::function<void()> action;
  int waitMs = 0;  // before the screenshot; 0: the walk's wait for named steps
};

class ScreenshotWalk {
 public:
  // `program` names the program in the error line; a named step that sets no wait waits
  // `namedWait`, an unnamed step always `unnamedWait`.
  ScreenshotWalk(QQuickWindow& window, Rx::Scheduler& scheduler, QString dir, std::string program,
                 std::chrono::milliseconds namedWait, std::chrono::milliseconds unnamedWait)
      : window_(window),
        scheduler_(scheduler),
        dir_(std::move(dir)),
        program_(std::move(program)),
        namedWait_(namedWait),
        unnamedWait_(unnamedWait) {}
  ~ScreenshotWalk() { Stop(); }
  ScreenshotWalk(const ScreenshotWalk&) = delete;
  ScreenshotWalk& operator=(const ScreenshotWalk&) = delete;

  // Makes the directory and runs the first step after `delay`.
  void Start(std::vector<ScreenshotStep> steps, std::chrono::milliseconds delay) {
    QDir().mkpath(dir_);
    steps_ = std::move(steps);
    next_ = 0;
    pending_.Set(scheduler_.Schedule(delay, [this] { RunNext(); }));
  }

  // Drops the step due next (before the scheduler goes).
  void Stop() { pending_.Unsubscribe(); }

 private:
  void RunNext() {
    if (next_ >= steps_.size()) {
      QGuiApplication::quit();
      return;
    }
    const ScreenshotStep& step = steps_[next_++];
    step.action();
    const bool named = step.name && step.name[0];
    const auto wait = !named            ? unnamedWait_
                      : step.waitMs > 0 ? std::chrono::milliseconds(step.waitMs)
                                        : namedWait_;
    pending_.Set(scheduler_.Schedule(wait, [this, name = QString::fromLatin1(step.name)] {
      if (!name.isEmpty()) {
        const QImage frame = window_.grabWindow();
        const QString file = dir_ + "/" + name + ".png";
        if (frame.isNull() || !frame.save(file)) {
          std::fprintf(stderr, "%s: could not write %s\n", program_.c_str(), qPrintable(file));
          QGuiApplication::exit(2);
          return;
        }
        std::printf("%s\n", qPrintable(file));
        std::fflush(stdout);
      }
      RunNext();
    }));
  }

  QQuickWindow& window_;
  Rx::Scheduler& scheduler_;
  QString dir_;
  std::string program_;
  std::chrono::milliseconds namedWait_, unnamedWait_;
  std::vector<ScreenshotStep> steps_;
  size_t next_ = 0;
  Rx::SerialSubscription pending_;
};

}  // namespace Orvanta::UI
