#pragma once
// The system share sheet for a text.
#include <functional>
#include <string>

#include "core/rx/subscription.h"

namespace Orvanta::Platform {

enum class ShareOutcome { Shared, Cancelled, Unknown };

struct ShareResult {
  ShareOutcome outcome = ShareOutcome::Unknown;
  std::string target;  // the chosen app or channel, empty when none
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Shows the sheet; `done` runs once when the user has chosen, never inside the call.
  // Ending the subscription closes the sheet without a report.
  virtual Rx::Subscription Share(std::string text, std::function<void(ShareResult)> done) = 0;
};

}  // namespace Orvanta::Platform
