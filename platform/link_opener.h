#pragma once
// Opening an address in the system browser without a dead end: when the browser cannot
// start (none installed, none answering), the address goes to the clipboard so that the
// user can open it elsewhere. Addresses the browser refuses (not http(s)) are not copied.
#include <string_view>

#include "platform/browser.h"
#include "platform/clipboard.h"

namespace Orvanta::Platform {

enum class LinkOutcome { Opened, Copied, Refused };

LinkOutcome OpenOrCopy(Browser& browser, Clipboard& clipboard, std::string_view url);

// What the user is told about an outcome other than Opened (empty for Opened).
std::string_view LinkOutcomeText(LinkOutcome outcome);

}  // namespace Orvanta::Platform
