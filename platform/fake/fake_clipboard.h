/*
 * Keeps the last text written and counts the writes, so setting the same text twice still shows as
 * two.
 */
#pragma once
#include <string>

#include "platform/clipboard.h"

namespace Orvanta::Platform {

class FakeClipboard final : public Clipboard {
 public:
  std::string GetText() const override { return text_; }
  void SetText(std::string_view text) override {
    text_ = std::string(text);
    ++writes_;
  }
  int WriteCount() const { return writes_; }

 private:
  std::string text_;
  int writes_ = 0;
};

}  // namespace Orvanta::Platform
