/*
 * Keeps a painted bar at its parent's bottom edge, spreads the tab buttons evenly over it and
 * holds which tab is selected. SetBottomItems moves the items' buttons into the inner row, hooks
 * up their clicks and selects the first tab. Clicks and property writes both go through
 * SetSelectedIndex, which has the items switch their pages. Geometry runs one way: a parent resize
 * changes the bar, and geometryChange then rearranges the row.
 */
#include "ui/bars/bottom_tab_bar.h"

#include <QQuickWindow>
#include <QSGRectangleNode>
#include <algorithm>

#include "core/log/log.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/device_adapter.h"

namespace Orvanta::UI {
namespace {
constexpr double kTabPadding = 20;
}

// The itemChange override is not reached while the QQuickItem base is being constructed, so a
// parent passed in here is picked up by calling FollowParent directly.
BottomTabBar::BottomTabBar(QQuickItem* parent) : QQuickItem(parent), tabbar_(new QQuickItem(this)) {
  tabbar_->setObjectName(QStringLiteral("Tabbar"));
  setFlag(ItemHasContents, true);
  setHeight(BarHeight());
  FollowParent();
  Arrange();
}

double BottomTabBar::BarHeight() {
  return DeviceAdapter::BottomInset() +
         DeviceAdapter::Scale() * double(DeviceAdapter::BottomBarHeight);
}

// Scale 2 gives exactly 98 and Scale 3 gives 147; below 2 the floor of 98 holds.
double BottomTabBar::RowHeight() {
  return std::max(DeviceAdapter::Scale() * double(DeviceAdapter::BottomBarHeight), 98.0);
}

void BottomTabBar::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemParentHasChanged) FollowParent();
}

void BottomTabBar::FollowParent() {
  // Done before the null check, so a bar taken out of its parent stops following it.
  for (auto& c : parentConnections_) QObject::disconnect(c);
  parentConnections_.clear();
  QQuickItem* p = parentItem();
  if (!p) return;
  auto place = [this] {
    QQuickItem* parent = parentItem();
    if (!parent) return;
    // The height comes first because y is derived from it: a 132 tall bar in a 1334 tall parent
    // sits at y = 1202.
    setHeight(BarHeight());
    setWidth(parent->width());
    setPosition(QPointF(0, parent->height() - height()));
  };
  place();
  parentConnections_.push_back(connect(p, &QQuickItem::widthChanged, this, place));
  parentConnections_.push_back(connect(p, &QQuickItem::heightChanged, this, place));
}

void BottomTabBar::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  Arrange();
  update();
}

QSGNode* BottomTabBar::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
  auto* rect = static_cast<QSGRectangleNode*>(node);
  // The scene graph hands back the node returned last time, so one is created only when there is
  // none yet.
  if (!rect) rect = window()->createRectangleNode();
  rect->setRect(boundingRect());
  rect->setColor(bgColor_);
  return rect;
}

void BottomTabBar::Arrange() {
  tabbar_->setPosition(QPointF(0, 0));
  tabbar_->setSize(QSizeF(width(), RowHeight()));
  const auto buttons = tabbar_->childItems();
  if (buttons.isEmpty()) return;
  // A bar 750 wide with four buttons gives (750 - 40) / 4 = 177.5, so they start at 20, 197.5, 375
  // and 552.5. The clamp keeps slots from going negative in a bar narrower than its padding.
  const double slot = std::max(0.0, width() - 2 * kTabPadding) / double(buttons.size());
  for (int i = 0; i < buttons.size(); ++i) {
    buttons[i]->setPosition(QPointF(kTabPadding + slot * i, 0));
    buttons[i]->setSize(QSizeF(slot, tabbar_->height()));
  }
}

void BottomTabBar::SetBGColor(const QColor& color) {
  if (Utilities::ColorUtil::Equal(color, bgColor_)) return;
  bgColor_ = color;
  update();
  emit colorsChanged();
}

void BottomTabBar::SetNormalItemColor(const QColor& color) {
  if (Utilities::ColorUtil::Equal(color, normalItemColor_)) return;
  normalItemColor_ = color;
  for (auto* item : bottomItems_) item->SetNormalColor(color);
  emit colorsChanged();
}

void BottomTabBar::SetSelectedItemColor(const QColor& color) {
  if (Utilities::ColorUtil::Equal(color, selectedItemColor_)) return;
  selectedItemColor_ = color;
  for (auto* item : bottomItems_) item->SetSelectedColor(color);
  emit colorsChanged();
}

void BottomTabBar::SetBottomItems(const std::vector<BottomTabBarItem*>& items) {
  if (items.empty() || items == bottomItems_) return;
  for (auto& c : itemConnections_) QObject::disconnect(c);
  itemConnections_.clear();
  for (auto* old : bottomItems_) {
    // Items that are also in the new list are kept.
    if (std::find(items.begin(), items.end(), old) == items.end()) old->deleteLater();
  }
  bottomItems_ = items;
  // With -1 the SetSelectedIndex(0) below passes its equality check even when tab 0 was selected
  // before.
  selectedIndex_ = -1;
  for (size_t i = 0; i < bottomItems_.size(); ++i) {
    BottomTabBarItem* item = bottomItems_[i];
    item->SetItemParent(tabbar_);
    item->SetNormalColor(normalItemColor_);
    item->SetSelectedColor(selectedItemColor_);
    const int index = int(i);
    itemConnections_.push_back(connect(item, &BottomTabBarItem::clicked, this, [this, index] {
      SetSelectedIndex(index);
      emit valueChanged(index);
    }));
  }
  Arrange();
  SetSelectedIndex(0);
}

void BottomTabBar::SetSelectedIndex(int value) {
  if (value == selectedIndex_) return;
  if (bottomItems_.empty()) {
    Log::Debug("页面个数小于0");
    return;
  }
  if (value < 0 || value >= int(bottomItems_.size())) return;
  // The new page is resumed and raised before the old one is paused and lowered.
  bottomItems_[size_t(value)]->SetSelected(true);
  if (selectedIndex_ >= 0 && selectedIndex_ < int(bottomItems_.size()))
    bottomItems_[size_t(selectedIndex_)]->SetSelected(false);
  selectedIndex_ = value;
  Log::Debug("SelectedIndex: " + std::to_string(value));
  emit selectedIndexChanged();
  emit valueChanged(value);
}

}  // namespace Orvanta::UI
