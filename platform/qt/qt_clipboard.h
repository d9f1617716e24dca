#pragma once
#include "platform/clipboard.h"

namespace Orvanta::Platform {

// The system clipboard (QGuiApplication::clipboard).
class QtClipboard final : public Clipboard {
 public:
  std::string GetText() const override;
  void SetText(std::string_view text) override;
};

}  // namespace Orvanta::Platform
