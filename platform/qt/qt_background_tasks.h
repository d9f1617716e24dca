#pragma once
// BackgroundTasks on a thread pool of its own; `done` runs on the thread that created the
// object (the GUI thread) through its event loop.
#include <QObject>
#include <QThreadPool>

#include "platform/background_tasks.h"

namespace Orvanta::Platform {

class QtBackgroundTasks final : public BackgroundTasks {
 public:
  QtBackgroundTasks();
  ~QtBackgroundTasks() override;  // waits for running work
  QtBackgroundTasks(const QtBackgroundTasks&) = delete;
  QtBackgroundTasks& operator=(const QtBackgroundTasks&) = delete;

  void Run(std::function<void()> work, std::function<void()> done = {}) override;

 private:
  QThreadPool pool_;
  QObject* receiver_;  // lives on the creating thread; queued calls die with it
};

}  // namespace Orvanta::Platform
