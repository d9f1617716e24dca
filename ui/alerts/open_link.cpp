/*
 * Tries to open an address and turns a failed attempt into a short toast, handing the outcome back
 * to the caller either way.
 */
#include "ui/alerts/open_link.h"

#include "ui/alerts/toast_util.h"

namespace Orvanta::Utilities {

Platform::LinkOutcome OpenLink(Platform::Browser& browser, Platform::Clipboard& clipboard,
                               std::string_view url, QQuickItem* container) {
  const Platform::LinkOutcome outcome = Platform::OpenOrCopy(browser, clipboard, url);
  // A null container only drops the toast. A copied address shows as a warning, other failures as
  // an error.
  if (outcome != Platform::LinkOutcome::Opened && container) {
    const std::string_view text = Platform::LinkOutcomeText(outcome);
    ToastUtil::AddToastWith(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
        outcome == Platform::LinkOutcome::Copied ? ToastIconType::Warnning : ToastIconType::Error,
        container, 2);
  }
  return outcome;
}

}  // namespace Orvanta::Utilities
