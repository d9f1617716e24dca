#include "core/rx/observer.h"

#include <atomic>
#include <exception>
#include <string>

#include "core/log/log.h"

namespace Orvanta::Rx::detail {

namespace {
std::atomic<long> liveSinks{0};
}  // namespace

void ReportUnhandledError(const std::exception_ptr& error) {
  Log::Error("rx: stream error without an error handler");
  // The message may carry request or record details: debug category only.
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Debug(std::string("rx: unhandled stream error: ") + e.what());
  } catch (...) {
    Log::Debug("rx: unhandled stream error of unknown type");
  }
}

long LiveSinkCount() {
  return liveSinks.load(std::memory_order_relaxed);
}

SinkState::SinkState() {
  liveSinks.fetch_add(1, std::memory_order_relaxed);
}

SinkState::~SinkState() {
  liveSinks.fetch_sub(1, std::memory_order_relaxed);
}

Subscription SinkState::Self() {
  if (!bound_) {
    if (stopped_) return Subscription();  // already ended
    bound_ = true;
    self_ = Subscription([state = shared_from_this()] { state->Unsubscribe(); });
  }
  return self_;
}

void SinkState::Add(Subscription cleanup) {
  if (stopped_) {
    cleanup.Unsubscribe();
    return;
  }
  // Long-lived observers (an operator's sink) may collect many short entries.
  if (cleanup_.size() >= 8) {
    std::erase_if(cleanup_, [](const Subscription& s) { return s.IsUnsubscribed(); });
  }
  cleanup_.push_back(std::move(cleanup));
}

void SinkState::Unsubscribe() {
  stopped_ = true;
  DropHandlers();
  Finish();
}

void SinkState::Finish() {
  DropHandlers();
  while (!cleanup_.empty()) {
    auto items = std::move(cleanup_);
    cleanup_.clear();
    for (const auto& s : items) s.Unsubscribe();
  }
  // Ends the handed-out subscription, which also releases its hold on this state. A
  // local copy keeps that subscription's own state alive through the call.
  if (!bound_) return;
  Subscription self = self_;
  self.Unsubscribe();
}

}  // namespace Orvanta::Rx::detail
