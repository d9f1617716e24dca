/*
 * Tries the browser first, touches the clipboard only when the browser could not start, and maps
 * the resulting outcome to the text shown to the user.
 */
#include "platform/link_opener.h"

#include <string>

#include "core/log/log.h"

namespace Orvanta::Platform {

LinkOutcome OpenOrCopy(Browser& browser, Clipboard& clipboard, std::string_view url) {
  switch (browser.Open(url)) {
    case BrowserResult::Opened:
      return LinkOutcome::Opened;
    case BrowserResult::Refused:
      return LinkOutcome::Refused;
    // Leaves the switch instead of returning, so a value outside the three cases would also end in
    // the copy.
    case BrowserResult::Failed:
      break;
  }
  Log::Error("Browser: could not start; the address went to the clipboard");
  clipboard.SetText(url);
  return LinkOutcome::Copied;
}

std::string_view LinkOutcomeText(LinkOutcome outcome) {
  switch (outcome) {
    case LinkOutcome::Opened:
      return {};
    case LinkOutcome::Copied:
      return "无法打开页面，网址已复制到剪贴板";
    case LinkOutcome::Refused:
      return "无法打开该页面";
  }
  return {};
}

}  // namespace Orvanta::Platform
