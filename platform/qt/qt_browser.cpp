#include "platform/qt/qt_browser.h"

#include <QDesktopServices>

#include "core/log/log.h"
#include "platform/qt/qt_strings.h"
#include "platform/url_policy.h"

namespace Orvanta::Platform {

QtBrowser::QtBrowser() : opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

QtBrowser::QtBrowser(Opener opener) : opener_(std::move(opener)) {}

BrowserResult QtBrowser::Open(std::string_view url) {
  // Both readings must agree: our own rule on the text, Qt's on what it will open.
  const QUrl parsed(ToQString(url), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (!IsBrowsableUrl(url) || !parsed.isValid() || parsed.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    Log::Error("Browser: refused to open a non-http(s) address");
    return BrowserResult::Refused;
  }
  return opener_(parsed) ? BrowserResult::Opened : BrowserResult::Failed;
}

}  // namespace Orvanta::Platform
