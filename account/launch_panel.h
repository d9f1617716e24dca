#pragma once
// The page of the very first start: shown for 5 s, then the login page, and never again.
#include <chrono>

#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class LaunchPanel : public BasePanel {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds ShowTime{5};

  explicit LaunchPanel(QObject* parent = nullptr) : BasePanel(parent) {}

  // Stretched over the container, without slide, route events or edge gesture.
  void OnStart(bool animated) override;
  void OnDeinit(bool animated) override;

 private:
  Rx::SerialSubscription timer_;
};

}  // namespace Orvanta::Panel
