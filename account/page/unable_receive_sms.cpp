/*
 * Makes the navigation bar's background fully transparent when the page starts, and pops the page
 * without a result value.
 */
#include "account/page/unable_receive_sms.h"

#include "ui/nav/navigator.h"

namespace Orvanta::Panel {

void UnableReceiveSMS::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  if (NavigationBar()) NavigationBar()->SetBGColor(QColor::fromRgbF(0, 0, 0, 0));
}

void UnableReceiveSMS::PopBack() {
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

}  // namespace Orvanta::Panel
