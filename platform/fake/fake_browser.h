#pragma once
// Records the addresses it would open; refuses the same addresses the real one does.
#include <string>
#include <vector>

#include "platform/browser.h"
#include "platform/url_policy.h"

namespace Orvanta::Platform {

class FakeBrowser final : public Browser {
 public:
  BrowserResult Open(std::string_view url) override {
    if (!IsBrowsableUrl(url)) return BrowserResult::Refused;
    if (failOpen_) return BrowserResult::Failed;
    opened_.emplace_back(url);
    return BrowserResult::Opened;
  }
  void SetFailOpen(bool fail) { failOpen_ = fail; }
  const std::vector<std::string>& Opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
  bool failOpen_ = false;
};

}  // namespace Orvanta::Platform
