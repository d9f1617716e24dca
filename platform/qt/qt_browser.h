#pragma once
// The system browser through QDesktopServices, for http(s) addresses only.
#include <QUrl>
#include <functional>

#include "platform/browser.h"

namespace Orvanta::Platform {

class QtBrowser final : public Browser {
 public:
  using Opener = std::function<bool(const QUrl&)>;
  QtBrowser();  // QDesktopServices::openUrl
  explicit QtBrowser(Opener opener);

  BrowserResult Open(std::string_view url) override;

 private:
  Opener opener_;
};

}  // namespace Orvanta::Platform
