#pragma once
#include <functional>

namespace Orvanta::Platform {

// Work off the main thread (file reads and writes), with its result handed back to the
// main thread, where the request layer, the scheduler and the scene live.
class BackgroundTasks {
 public:
  virtual ~BackgroundTasks() = default;
  // Runs `work` on a worker thread, then `done` (when given) on the main thread. Call it
  // from the main thread. Work still running when the owner goes is waited for; `done`
  // of such work is dropped.
  virtual void Run(std::function<void()> work, std::function<void()> done = {}) = 0;
};

}  // namespace Orvanta::Platform
