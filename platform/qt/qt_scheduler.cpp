/*
 * Runs delayed actions and per-frame handlers on the Qt event loop. Schedule puts an action into a
 * map sorted by due time, Arm sets the single-shot timer for the first entry, and RunDue runs what
 * is due and arms again. Frame handlers sit in a second map that Tick walks, driven by a repeating
 * timer or by a window's signals. Subscriptions reach the shared State through weak pointers, so
 * ending one after the scheduler is gone does nothing.
 */
#include "platform/qt/qt_scheduler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace Orvanta::Platform {
namespace {

// Depth of action and frame dispatch on this thread. A scheduler destroyed from one of
// its own actions must not delete the timer that is emitting.
thread_local int tDispatchDepth = 0;

struct DispatchScope {
  DispatchScope() { ++tDispatchDepth; }
  ~DispatchScope() { --tDispatchDepth; }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};

// Disconnects first because a timer left to deleteLater can outlive the State that its lambdas
// point to.
void DisposeTimer(QTimer* timer) {
  timer->stop();
  timer->disconnect();
  if (tDispatchDepth > 0) {
    timer->deleteLater();
  } else {
    delete timer;
  }
}

}  // namespace

// Held by shared_ptr so that RunDue and Tick can keep it alive when a callback destroys the
// scheduler.
struct QtScheduler::State : std::enable_shared_from_this<State> {
  using Key = std::pair<Rx::Duration, uint64_t>;  // due time, order of scheduling
  using FrameHandler = std::function<void(const Rx::FrameTick&)>;

  explicit State(std::chrono::milliseconds interval)
      : dueTimer(new QTimer), frameTimer(new QTimer), frameInterval(interval) {
    clock.start();
    dueTimer->setSingleShot(true);
    dueTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(dueTimer, &QTimer::timeout, [this] { RunDue(); });
    frameTimer->setTimerType(Qt::PreciseTimer);
    frameTimer->setInterval(frameInterval);
    QObject::connect(frameTimer, &QTimer::timeout, [this] { Tick(); });
  }

  ~State() {
    QObject::disconnect(windowTick);
    QObject::disconnect(windowSwapped);
    QObject::disconnect(windowGone);
    DisposeTimer(dueTimer);
    DisposeTimer(frameTimer);
  }

  Rx::Duration Now() const { return std::chrono::nanoseconds(clock.nsecsElapsed()); }

  void Arm() {
    if (stopped || dispatchingActions) return;
    if (queue.empty()) {
      dueTimer->stop();
      return;
    }
    const Rx::Duration due = queue.begin()->first.first;
    // A timer set for an earlier time is left running. If the action due at 10 ms is cancelled and
    // the next is due at 50 ms, the timer still fires at 10, RunDue finds nothing due and arms for
    // 50.
    if (dueTimer->isActive() && armedFor <= due) return;
    const auto wait = std::max(Rx::Duration::zero(), due - Now());
    // Round up: an action never runs before its time.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait);
    // A wait of 2.3 ms becomes 3 ms. One beyond the int range is cut short; the early wake-up runs
    // nothing and arms again for the rest.
    armedFor = due;
    dueTimer->start(static_cast<int>(std::min<int64_t>(ms.count(), INT32_MAX)));
  }

  void RunDue() {
    DispatchScope scope;
    // Declared after scope, so it is released first: if this is the last reference, ~State runs
    // while the depth is still above zero and DisposeTimer defers deleting the emitting timer.
    auto self = shared_from_this();
    const Rx::Duration now = Now();
    // Actions scheduled while this batch runs wait for the next turn of the event loop,
    // so a chain of zero delays cannot starve it.
    const uint64_t limit = nextSeq;
    // Makes Arm return at once during the batch; the flag must be cleared again before the Arm
    // call at the end.
    dispatchingActions = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{dispatchingActions};
    while (!stopped && !queue.empty()) {
      auto it = queue.begin();
      // With limit 5, an action that schedules another gives it sequence 5, which stops the loop
      // even if it is already due.
      if (it->first.first > now || it->first.second >= limit) break;
      // Taken out of the queue before the call, so an action that ends its own subscription finds
      // no entry to erase.
      auto action = std::move(it->second);
      queue.erase(it);
      action();
    }
    dispatchingActions = false;
    Arm();
  }

  void Tick() {
    if (stopped || frameHandlers.empty()) return;
    DispatchScope scope;
    auto self = shared_from_this();
    const Rx::Duration now = Now();
    Rx::FrameTick tick;
    tick.frame = ++frame;
    tick.time = now;
    // lastTick is reset when frames start, so the first delta after a 10 s pause covers only the
    // time since the restart.
    tick.deltaSeconds = std::chrono::duration<double>(now - lastTick).count();
    lastTick = now;
    // Handlers may subscribe or unsubscribe during the tick. The shared pointers keep a handler
    // alive while it removes itself; removed ones are skipped below and new ones wait for the next
    // frame.
    std::vector<std::pair<uint64_t, std::shared_ptr<FrameHandler>>> snapshot(frameHandlers.begin(),
                                                                             frameHandlers.end());
    for (const auto& [id, handler] : snapshot) {
      if (stopped) return;
      if (frameHandlers.contains(id)) (*handler)(tick);
    }
  }

  void UpdateFrameSource() {
    if (stopped) return;
    const bool wanted = !frameHandlers.empty();
    if (window) {
      frameTimer->stop();
      // Only the first handler needs this push: the update leads to a frame, and frameSwapped then
      // requests the next one while handlers remain. Repeating it for a second handler would reset
      // lastTick and shorten the next delta.
      if (wanted && !framesRunning) {
        lastTick = Now();
        window->update();
      }
    } else if (wanted && !frameTimer->isActive()) {
      lastTick = Now();
      frameTimer->start();
    } else if (!wanted) {
      frameTimer->stop();
    }
    framesRunning = wanted;
  }

  QElapsedTimer clock;
  QTimer* dueTimer;
  QTimer* frameTimer;
  std::chrono::milliseconds frameInterval;
  std::map<Key, std::function<void()>> queue;
  uint64_t nextSeq = 0;
  Rx::Duration armedFor{};
  bool dispatchingActions = false;
  bool stopped = false;

  std::map<uint64_t, std::shared_ptr<FrameHandler>> frameHandlers;
  uint64_t nextFrameHandler = 1;
  uint64_t frame = 0;
  Rx::Duration lastTick{};
  bool framesRunning = false;
  QPointer<QQuickWindow> window;
  QMetaObject::Connection windowTick;
  QMetaObject::Connection windowSwapped;
  QMetaObject::Connection windowGone;
};

QtScheduler::QtScheduler(std::chrono::milliseconds frameInterval)
    : state_(std::make_shared<State>(frameInterval)) {}

QtScheduler::~QtScheduler() {
  // Set before anything is released, so Arm and UpdateFrameSource do nothing if a capture's
  // destructor calls them.
  state_->stopped = true;
  state_->dueTimer->stop();
  state_->frameTimer->stop();
  // Let the actions go outside the containers: their captures may end subscriptions
  // that reach back into them.
  auto queue = std::move(state_->queue);
  state_->queue.clear();
  auto handlers = std::move(state_->frameHandlers);
  state_->frameHandlers.clear();
  queue.clear();
  handlers.clear();
}

Rx::Duration QtScheduler::Now() const {
  return state_->Now();
}

Rx::Subscription QtScheduler::Schedule(Rx::Duration delay, std::function<void()> action) {
  if (!action) return {};
  // A negative delay counts as zero. The sequence number keeps keys unique, so cancelling by key
  // cannot hit another action due at the same time.
  const State::Key key{state_->Now() + std::max(delay, Rx::Duration::zero()), state_->nextSeq++};
  state_->queue.emplace(key, std::move(action));
  state_->Arm();
  std::weak_ptr<State> weak = state_;
  return Rx::Subscription([weak, key] {
    auto state = weak.lock();
    if (state && state->queue.erase(key) > 0) state->Arm();
  });
}

Rx::Subscription QtScheduler::EveryFrame(std::function<void(const Rx::FrameTick&)> action) {
  if (!action) return {};
  const uint64_t id = state_->nextFrameHandler++;
  state_->frameHandlers.emplace(id, std::make_shared<State::FrameHandler>(std::move(action)));
  state_->UpdateFrameSource();
  std::weak_ptr<State> weak = state_;
  return Rx::Subscription([weak, id] {
    auto state = weak.lock();
    if (state && state->frameHandlers.erase(id) > 0) state->UpdateFrameSource();
  });
}

void QtScheduler::DriveFramesFrom(QQuickWindow* window) {
  State& s = *state_;
  QObject::disconnect(s.windowTick);
  QObject::disconnect(s.windowSwapped);
  QObject::disconnect(s.windowGone);
  s.window = window;
  // Forces UpdateFrameSource to start the new source even when handlers were already running on
  // the old one.
  s.framesRunning = false;
  if (window) {
    // afterAnimating is emitted on the GUI thread once per frame, before the scene is
    // synchronised: per-frame work lands in the frame being drawn.
    s.windowTick =
        QObject::connect(window, &QQuickWindow::afterAnimating, s.frameTimer, [&s] { s.Tick(); });
    // frameSwapped may come from the render thread; the context object queues it.
    s.windowSwapped = QObject::connect(window, &QQuickWindow::frameSwapped, s.frameTimer, [&s] {
      if (s.window && !s.frameHandlers.empty()) s.window->update();
    });
    s.windowGone = QObject::connect(window, &QObject::destroyed, s.frameTimer, [&s] {
      s.window = nullptr;
      s.framesRunning = false;
      s.UpdateFrameSource();
    });
  }
  s.UpdateFrameSource();
}

void QtScheduler::SetFrameInterval(std::chrono::milliseconds interval) {
  state_->frameInterval = interval;
  state_->frameTimer->setInterval(interval);
}

size_t QtScheduler::PendingCount() const {
  return state_->queue.size();
}

size_t QtScheduler::FrameHandlerCount() const {
  return state_->frameHandlers.size();
}

}  // namespace Orvanta::Platform
