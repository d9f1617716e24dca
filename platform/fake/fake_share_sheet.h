/*
 * Share stores the text at once and schedules the callback, so ending the subscription can stop
 * the report but the text stays recorded.
 */
#pragma once
// Records shared texts and reports a set result through the scheduler (zero delay).
#include <string>
#include <vector>

#include "core/rx/scheduler.h"
#include "platform/share_sheet.h"

namespace Orvanta::Platform {

class FakeShareSheet final : public ShareSheet {
 public:
  explicit FakeShareSheet(Rx::Scheduler& scheduler) : scheduler_(scheduler) {}

  Rx::Subscription Share(std::string text, std::function<void(ShareResult)> done) override {
    shared_.push_back(std::move(text));
    // The result is copied here, so a SetResult made before the scheduler runs the callback
    // affects only later shares.
    return scheduler_.Schedule({}, [done = std::move(done), result = result_] {
      if (done) done(result);
    });
  }

  void SetResult(ShareResult result) { result_ = std::move(result); }
  const std::vector<std::string>& SharedTexts() const { return shared_; }

 private:
  Rx::Scheduler& scheduler_;
  ShareResult result_{ShareOutcome::Shared, "fake"};
  std::vector<std::string> shared_;
};

}  // namespace Orvanta::Platform
