/*
 * Lays out tab pages above a bottom bar and records which tab is chosen. componentComplete makes
 * the body and the bar, then Start turns the templates into bar items, moves their pages into the
 * body and selects tab 0. The pages are started only when both the items and a navigator exist;
 * Start and SetNavigator each try this, so they may come in either order. Choices made in the bar
 * come back through its valueChanged signal.
 */
#include "ui/bars/tab_bar_controller.h"

#include "core/log/log.h"
#include "ui/nav/navigator.h"
#include "ui/nav/ui_context.h"
#include "ui/widgets/color_util.h"

namespace Orvanta::UI {

TabBarController::TabBarController(QQuickItem* parent) : QQuickItem(parent) {}

// QML adds components straight to templates_, with no call into this class, so they take effect
// only when Start next reads the list.
QQmlListProperty<QQmlComponent> TabBarController::Tabs() {
  return QQmlListProperty<QQmlComponent>(this, &templates_);
}

void TabBarController::SetTabTemplates(const std::vector<QQmlComponent*>& templates) {
  templates_.clear();
  for (auto* t : templates) templates_.push_back(t);
}

void TabBarController::componentComplete() {
  QQuickItem::componentComplete();
  // A parent given to the constructor is set while the base class is being built, when the
  // itemChange override cannot run yet, so it is picked up here.
  FollowParent();
  body_ = new QQuickItem(this);
  body_->setObjectName(QStringLiteral("Body"));
  bottomTabBar_ = new BottomTabBar(this);
  bottomTabBar_->setObjectName(QStringLiteral("BottomTabbar"));
  bottomTabBar_->SetBGColor(bgColor_);
  bottomTabBar_->SetNormalItemColor(normalItemColor_);
  bottomTabBar_->SetSelectedItemColor(selectedItemColor_);
  Log::Debug(("normalColor: " + Utilities::ColorUtil::ToText(normalItemColor_) +
              "selectedColor: " + Utilities::ColorUtil::ToText(selectedItemColor_))
                 .toStdString());
  // Connected before Start, so that a change reported while tab 0 is being selected is not missed.
  connect(bottomTabBar_, &BottomTabBar::valueChanged, this,
          [this](int index) { SelectedIndexDidChanged(index); });
  Arrange();
  Start();
}

void TabBarController::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemParentHasChanged) FollowParent();
}

void TabBarController::FollowParent() {
  // Without this, a former parent would go on resizing the item after it has moved to another one.
  for (auto& c : parentConnections_) QObject::disconnect(c);
  parentConnections_.clear();
  QQuickItem* p = parentItem();
  if (!p) return;
  auto fit = [this] {
    if (QQuickItem* parent = parentItem()) {
      setPosition(QPointF(0, 0));
      setSize(parent->size());
    }
  };
  fit();
  parentConnections_.push_back(connect(p, &QQuickItem::widthChanged, this, fit));
  parentConnections_.push_back(connect(p, &QQuickItem::heightChanged, this, fit));
}

void TabBarController::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  Arrange();
}

void TabBarController::Arrange() {
  // FollowParent can resize the item before componentComplete has made these two children, which
  // is why componentComplete calls Arrange again once they exist.
  if (!body_ || !bottomTabBar_) return;
  const double bar = BottomTabBar::BarHeight();
  body_->setPosition(QPointF(0, 0));
  // With a bar of 100, a height of 1300 leaves 1200 for the body; a height of 60 leaves 0 instead
  // of a negative size.
  body_->setSize(QSizeF(width(), std::max(0.0, height() - bar)));
  bottomTabBar_->setPosition(QPointF(0, height() - bar));
  bottomTabBar_->setSize(QSizeF(width(), bar));
}

void TabBarController::Start() {
  UiContext* context = UiContext::Of(this);
  if (!templates_.isEmpty() && context) {
    for (auto* old : bottomItems_) old->deleteLater();
    bottomItems_.clear();
    for (QQmlComponent* t : templates_) {
      auto* item = qobject_cast<BottomTabBarItem*>(context->Instantiate(t, this));
      // A skipped template takes no place in bottomItems_, so the tabs after it move up by one
      // index.
      if (!item) {
        Log::Error("view set-up: a tab template is not a BottomTabBarItem");
        continue;
      }
      if (QQuickItem* page = item->PageNode()) {
        // setParent hands ownership to the body and setParentItem places the page in its visual
        // tree; Qt keeps these two relations apart, so both are set.
        page->setParent(body_);
        page->setParentItem(body_);
      }
      bottomItems_.push_back(item);
    }
    bottomTabBar_->SetBottomItems(bottomItems_);
  }
  UpdateNavigator();
  bottomTabBar_->SetSelectedIndex(0);
}

void TabBarController::SetNavigator(Navigator* navigator) {
  // Setting the same navigator again must not start the pages a second time.
  if (!navigator || navigator == m_Navigator) return;
  m_Navigator = navigator;
  UpdateNavigator();
}

void TabBarController::UpdateNavigator() {
  if (bottomItems_.empty() || !m_Navigator) return;
  for (auto* item : bottomItems_) {
    PanelConfiguration* config = item->panelConfiguration();
    IPanel* panel = config ? config->Panel() : nullptr;
    if (!panel) continue;
    panel->SetEdgeGesture(false);
    // OnStart runs before this navigator is handed over, so a tab page should not count on having
    // it there.
    panel->OnStart(false);
    panel->setNavigator(m_Navigator);
    // A started page that is not the selected tab would lie behind the selected one,
    // hidden but taking the taps that fall through it: it waits paused, as after a switch.
    if (!item->Selected()) panel->OnPause();
  }
}

void TabBarController::SelectedIndexDidChanged(int index) {
  Log::Debug("SelectedIndexDidChanged: " + std::to_string(index));
  SetSelectedIndex(index);
}

// Only records and reports the choice; the bar is not told from here. selectedIndex_ begins at -1,
// so the first choice of tab 0 counts as a change. With three tabs, 0 to 2 are accepted. Index and
// item are both set before the signals, so listeners see them agree.
void TabBarController::SetSelectedIndex(int index) {
  if (index < 0 || index == selectedIndex_ || index >= int(bottomItems_.size())) return;
  selectedIndex_ = index;
  selectedTabbarItem_ = bottomItems_[size_t(index)];
  emit selectedIndexChanged();
  emit valueChanged(index);
}

// Before componentComplete there is no bar, so the color waits in the field and is passed on when
// the bar is made. The other two color setters work the same way.
void TabBarController::SetBGColor(const QColor& color) {
  if (Utilities::ColorUtil::Equal(color, bgColor_)) return;
  bgColor_ = color;
  if (bottomTabBar_) bottomTabBar_->SetBGColor(color);
  emit colorsChanged();
}

void TabBarController::SetNormalItemColor(const QColor& color) {
  if (Utilities::ColorUtil::Equal(color, normalItemColor_)) return;
  normalItemColor_ = color;
  if (bottomTabBar_) bottomTabBar_->SetNormalItemColor(color);
  emit colorsChanged();
}

void TabBarController::SetSelectedItemColor(const QColor& color) {
  if (Utilities::ColorUtil::Equal(color, selectedItemColor_)) return;
  selectedItemColor_ = color;
  if (bottomTabBar_) bottomTabBar_->SetSelectedItemColor(color);
  emit colorsChanged();
}

}  // namespace Orvanta::UI
