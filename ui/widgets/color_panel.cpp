/*
 * Hands out a fixed palette to the buttons found below the item and logs clicks on them. The work
 * happens when QML has finished building the item: the child tree is walked, colours go out by
 * position, and one click subscription per button is kept in a composite. The destructor ends
 * those subscriptions, because their handlers use the panel.
 */
#include "ui/widgets/color_panel.h"

#include <functional>

#include "core/log/log.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"

namespace Orvanta::UI {

const std::array<QColor, 16>& ColorPanel::Colors() {
  auto c = [](float r, float g, float b) { return QColor::fromRgbF(r, g, b, 1); };
  static const std::array<QColor, 16> colors = {
      c(0.1f, 0.2f, 0.3f), c(0.4f, 0.5f, 0.6f), c(0.7f, 0.8f, 0.9f), c(0.9f, 0.8f, 0.7f),
      c(0.1f, 0.2f, 0.3f), c(0.4f, 0.5f, 0.6f), c(0.7f, 0.8f, 0.9f), c(0.9f, 0.8f, 0.7f),
      c(0.1f, 0.1f, 0.1f), c(0.2f, 0.2f, 0.2f), c(0.3f, 0.3f, 0.3f), c(0.4f, 0.4f, 0.4f),
      c(0.1f, 0.2f, 0.1f), c(0.4f, 0.5f, 0.4f), c(0.7f, 0.8f, 0.7f), c(0.9f, 0.8f, 0.9f)};
  return colors;
}

ColorPanel::ColorPanel(QQuickItem* parent) : QQuickItem(parent) {}

ColorPanel::~ColorPanel() {
  clicks_.Unsubscribe();
}

// Walks depth-first in child order, so that order decides which button gets which colour. A
// button's own children are not searched.
std::vector<QQuickItem*> ColorPanel::Buttons() const {
  std::vector<QQuickItem*> out;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
      if (IsButton(child)) {
        out.push_back(child);
      } else {
        walk(child);
      }
    }
  };
  walk(const_cast<ColorPanel*>(this));
  return out;
}

void ColorPanel::componentComplete() {
  QQuickItem::componentComplete();
  const auto& colors = Colors();
  Log::Debug("总共有：" + std::to_string(colors.size()) + "种颜色");
  const auto buttons = Buttons();
  // With 18 buttons, indexes 16 and 17 keep their own colour but still report clicks.
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i < colors.size()) {
      SetColor(FirstImage(buttons[i]), colors[i]);
      last_ = colors[i];
    }
    clicks_.Add(Clicks(buttons[i]).Subscribe([this](const Rx::Unit&) {
      Log::Debug(("点击了：" + Utilities::ColorUtil::ToText(last_)).toStdString());
    }));
  }
}

}  // namespace Orvanta::UI
