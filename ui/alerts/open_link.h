#pragma once
// Opens an address in the system browser; when that fails the user is told so in a
// toast in `container` (and, when the browser could not start, the address is on the
// clipboard).
#include <QQuickItem>
#include <string_view>

#include "platform/link_opener.h"

namespace Orvanta::Utilities {

Platform::LinkOutcome OpenLink(Platform::Browser& browser, Platform::Clipboard& clipboard,
                               std::string_view url, QQuickItem* container);

}  // namespace Orvanta::Utilities
