/*
 * Keeps virtual time in a State shared through a pointer: one map holds pending actions keyed by
 * due time and sequence number, another holds frame callbacks by id. Schedule and EveryFrame
 * insert an entry and return a handle that erases it again. AdvanceTo drains the queue in key
 * order, and AdvanceBy and RunFrames both move time through it. Nothing is locked, so calls must
 * not overlap across threads.
 */
#include "core/rx/virtual_scheduler.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Orvanta::Rx {

struct VirtualScheduler::State {
  using Key = std::pair<Duration, uint64_t>;  // due time, then order of scheduling
  struct Pending {
    std::function<void()> action;
    Subscription handle;
  };
  using FrameFn = std::function<void(const FrameTick&)>;

  Duration now{};
  uint64_t nextSeq = 0;
  std::map<Key, Pending> queue;
  uint64_t nextFrameId = 0;
  std::map<uint64_t, std::shared_ptr<FrameFn>> frames;
  uint64_t frameCount = 0;
  Duration lastFrame{};
};

VirtualScheduler::VirtualScheduler() : state_(std::make_shared<State>()) {}

VirtualScheduler::~VirtualScheduler() = default;

Duration VirtualScheduler::Now() const {
  return state_->now;
}

Subscription VirtualScheduler::Schedule(Duration delay, std::function<void()> action) {
  // A negative delay counts as zero. The sequence number keeps keys unique: two actions due at 5
  // ms get (5 ms, 0) and (5 ms, 1) and run in that order.
  const State::Key key{state_->now + std::max(delay, Duration::zero()), state_->nextSeq++};
  // The queue stores the handle, so a strong pointer here would make State own itself and never be
  // freed.
  std::weak_ptr<State> weak = state_;
  Subscription handle([weak, key] {
    if (auto state = weak.lock()) state->queue.erase(key);
  });
  state_->queue.emplace(key, State::Pending{std::move(action), handle});
  return handle;
}

Subscription VirtualScheduler::EveryFrame(std::function<void(const FrameTick&)> action) {
  const uint64_t id = state_->nextFrameId++;
  state_->frames.emplace(id, std::make_shared<State::FrameFn>(std::move(action)));
  std::weak_ptr<State> weak = state_;
  return Subscription([weak, id] {
    if (auto state = weak.lock()) state->frames.erase(id);
  });
}

void VirtualScheduler::AdvanceBy(Duration span) {
  AdvanceTo(state_->now + std::max(span, Duration::zero()));
}

void VirtualScheduler::AdvanceTo(Duration time) {
  // This copy keeps State alive if an action destroys the scheduler.
  auto state = state_;
  while (!state->queue.empty() && state->queue.begin()->first.first <= time) {
    // Taken out of the map before it runs, so the action may schedule, cancel or advance without
    // invalidating anything held here.
    auto node = state->queue.extract(state->queue.begin());
    state->now = std::max(state->now, node.key().first);
    // Marked done first, so the handle reads as ended inside and after the action.
    node.mapped().handle.Unsubscribe();
    node.mapped().action();
  }
  // An action may itself advance further: if one calls AdvanceTo(10) during AdvanceTo(7), now
  // stays at 10.
  state->now = std::max(state->now, time);
}

void VirtualScheduler::RunFrames(int count, Duration frameDuration) {
  auto state = state_;
  for (int i = 0; i < count; ++i) {
    AdvanceBy(frameDuration);
    FrameTick tick;
    tick.frame = ++state->frameCount;
    tick.time = state->now;
    // Measured from the previous frame, so time advanced in between counts: 100 ms by AdvanceBy
    // and then a 20 ms frame give 0.12.
    tick.deltaSeconds = std::chrono::duration<double>(state->now - state->lastFrame).count();
    state->lastFrame = state->now;
    // Iterates over a copy of the ids because callbacks may add or erase entries in the map.
    std::vector<uint64_t> ids;
    ids.reserve(state->frames.size());
    for (const auto& [id, fn] : state->frames) ids.push_back(id);
    for (uint64_t id : ids) {
      auto it = state->frames.find(id);
      if (it == state->frames.end()) continue;  // unsubscribed earlier in this frame
      auto fn = it->second;                     // the callback may unsubscribe itself
      (*fn)(tick);
    }
  }
}

size_t VirtualScheduler::PendingCount() const {
  return state_->queue.size();
}

size_t VirtualScheduler::FrameCallbackCount() const {
  return state_->frames.size();
}

}  // namespace Orvanta::Rx
