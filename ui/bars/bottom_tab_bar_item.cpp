/*
 * Ties one tab button to one page: it builds the button from a template, colours it, and raises or
 * lowers the page as the tab is selected. The button is made once the QML component is complete,
 * inside the item parent if one is set by then and inside this item otherwise. Its clicks are only
 * passed on; the selection changes when the owner calls SetSelected, which drives colour, stacking
 * and pause or resume together.
 */
#include "ui/bars/bottom_tab_bar_item.h"

#include "core/log/log.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::UI {

BottomTabBarItem::BottomTabBarItem(QQuickItem* parent) : QQuickItem(parent) {}

// The button may sit in the bar, outside this item's children, so it has to be deleted here. If
// another owner destroyed either object earlier, its QPointer is null and the delete is skipped.
BottomTabBarItem::~BottomTabBarItem() {
  if (m_panelConfiguration) delete m_panelConfiguration.data();
  if (itemButton_) delete itemButton_.data();
}

void BottomTabBarItem::componentComplete() {
  QQuickItem::componentComplete();
  // By now QML has assigned the icon and title that the button copies.
  CreateButton();
}

void BottomTabBarItem::SetPanelConfiguration(PanelConfiguration* configuration) {
  if (m_panelConfiguration == configuration) return;
  m_panelConfiguration = configuration;
  emit contentChanged();
}

QQuickItem* BottomTabBarItem::PageNode() const {
  return m_panelConfiguration ? m_panelConfiguration->View() : nullptr;
}

void BottomTabBarItem::CreateButton() {
  UiContext* context = UiContext::Of(this);
  if (!context || itemButton_) return;
  itemButton_ =
      context->Instantiate(QStringLiteral("UI/TabButton"), itemParent_ ? itemParent_.data() : this);
  if (!itemButton_) return;
  itemButton_->setObjectName(title_);
  itemImage_ = FindNamed(itemButton_, QStringLiteral("image"));
  itemText_ = FindNamed(itemButton_, QStringLiteral("title"));
  if (auto* image = qobject_cast<SpriteImage*>(itemImage_.data())) image->SetSource(sourceImage_);
  if (itemText_) itemText_->setProperty("text", title_);
  // The button is known only as a QQuickItem, hence the string-based connect; the template's root
  // needs a clicked() signal.
  connect(itemButton_, SIGNAL(clicked()), this, SIGNAL(clicked()));
  // A current colour set before the button existed could not be shown then.
  ApplyColor(currentColor_);
}

void BottomTabBarItem::SetItemParent(QQuickItem* parent) {
  if (!parent || parent == itemParent_) return;
  itemParent_ = parent;
  if (itemButton_) {
    // The QObject parent decides the button's lifetime and the parent item decides where it is
    // drawn, so both have to move.
    itemButton_->setParent(parent);
    itemButton_->setParentItem(parent);
  }
}

void BottomTabBarItem::ApplyColor(const QColor& color) {
  if (itemText_) itemText_->setProperty("color", color);
  if (itemImage_) itemImage_->setProperty("color", color);
}

void BottomTabBarItem::SetNormalColor(const QColor& color) {
  if (Utilities::ColorUtil::Equal(color, normalColor_)) return;
  normalColor_ = color;
  // Choosing by state keeps a selected tab from taking on the normal colour.
  ApplyColor(selected_ ? selectedColor_ : normalColor_);
  emit colorsChanged();
}

void BottomTabBarItem::SetSelectedColor(const QColor& color) {
  if (Utilities::ColorUtil::Equal(color, selectedColor_)) return;
  selectedColor_ = color;
  ApplyColor(selected_ ? selectedColor_ : normalColor_);
  emit colorsChanged();
}

void BottomTabBarItem::SetCurrentColor(const QColor& color) {
  if (Utilities::ColorUtil::Equal(color, currentColor_)) return;
  currentColor_ = color;
  ApplyColor(color);
  Log::Debug(("设置CurrentColor：" + Utilities::ColorUtil::ToText(color)).toStdString());
  emit colorsChanged();
}

void BottomTabBarItem::SetSelected(bool value) {
  // Without this, selecting a tab again would resume its page a second time.
  if (value == selected_) return;
  selected_ = value;
  SetCurrentColor(value ? selectedColor_ : normalColor_);
  QQuickItem* page = PageNode();
  IPanel* panel = m_panelConfiguration ? m_panelConfiguration->Panel() : nullptr;
  if (!value) {
    if (panel) panel->OnPause();
    if (page && page->parentItem()) {
      const auto siblings = page->parentItem()->childItems();
      // At equal z, later children are drawn over earlier ones. With pages A, B, C, deselecting C
      // gives C, A, B, and selecting A from the first order gives B, C, A.
      if (!siblings.isEmpty() && siblings.front() != page) page->stackBefore(siblings.front());
    }
  } else {
    if (page && page->parentItem()) {
      const auto siblings = page->parentItem()->childItems();
      if (!siblings.isEmpty() && siblings.back() != page) page->stackAfter(siblings.back());
    }
    if (panel) panel->OnResume(std::nullopt);
  }
  emit selectedChanged();
}

}  // namespace Orvanta::UI
