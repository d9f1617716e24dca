/*
 * Keeps a row of filter buttons in a horizontally scrolling item, with one of them marked as
 * chosen. Start makes the scroll item, and ShowSelectTab fills it once and subscribes to the
 * clicks. A click goes to OnButtonClicked, which restyles the old and new buttons, updates both
 * indices, emits selectionChanged and then runs ClickTab. Buttons are tied to records by their
 * shown text, not by position, so the names in a list need to be distinct.
 */
#include "ui/bars/select_tabbar.h"

#include <algorithm>

#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"

namespace Orvanta::UI {

SelectTabbar::SelectTabbar(QQuickItem* parent) : QQuickItem(parent) {}

void SelectTabbar::componentComplete() {
  QQuickItem::componentComplete();
  Start();
}

void SelectTabbar::Start() {
  // componentComplete and ShowSelectTab both call this, so whichever runs first builds the scroll
  // item. If the context or the template is not there yet, nothing is kept and the next call tries
  // again.
  if (scrollRect_) return;
  UiContext* context = UiContext::Of(this);
  if (!context) return;
  scrollRect_ = context->Instantiate(QStringLiteral("UI/HorizontalScrollRect"), this);
  if (!scrollRect_) return;
  scrollRect_->setSize(size());
  if (QQuickItem* content = Content()) content->setObjectName(QStringLiteral("content"));
}

void SelectTabbar::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (scrollRect_) scrollRect_->setSize(newGeometry.size());
  SizeContent();
}

QQuickItem* SelectTabbar::Content() const {
  return scrollRect_ ? scrollRect_->property("contentItem").value<QQuickItem*>() : nullptr;
}

std::vector<QQuickItem*> SelectTabbar::Buttons() const {
  std::vector<QQuickItem*> out;
  if (QQuickItem* content = Content()) {
    for (QQuickItem* child : content->childItems()) out.push_back(child);
  }
  return out;
}

float SelectTabbar::GetTextWidth(int fontsize, const QString& text, FontStyle fontStyle) {
  return UI::GetTextWidth(fontsize, text, fontStyle);
}

QQuickItem* SelectTabbar::GetInitButton(const QString& text, QQuickItem* parent) {
  UiContext* context = UiContext::Of(this);
  if (!context) return nullptr;
  const float w = GetTextWidth(kFontSize, text, FontStyle::Normal);
  QQuickItem* button = context->Instantiate(QString::fromLatin1(kButtonTemplate), parent);
  if (!button) return nullptr;
  // The width follows the label: a text measuring 84 gives a button 204 wide (84 + 120).
  button->setSize(QSizeF(w + kExtraWidth, kHeight));
  SetFirstText(button, text);
  button->setScale(1);
  return button;
}

void SelectTabbar::ShowSelectTab(const std::vector<DOs::DepartmentInfo>& list) {
  Start();
  QQuickItem* content = Content();
  // The list is stored only after this check, so selectContentList keeps matching the buttons on
  // show. An empty list adds no buttons, so a later call can still fill the strip.
  if (!content || !content->childItems().isEmpty()) return;
  selectContentList = list;
  double x = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    QQuickItem* button = GetInitButton(QString::fromStdString(list[i].name.value_or("")), content);
    // A button that could not be made leaves no gap, but later buttons then sit one place before
    // their index in the list.
    if (!button) continue;
    button->setPosition(QPointF(x, 0));
    x += button->width();
    Style(button, int(i) == currentIndex);
    if (QQuickItem* target = FirstButton(button)) {
      QPointer<QQuickItem> weak(button);
      subscriptions_.Add(Clicks(target).Subscribe([this, weak](const Rx::Unit&) {
        if (weak) OnButtonClicked(weak);
      }));
    }
  }
  totalWidth_ = x;
  SizeContent();
}

// A strip 750 wide whose buttons take 500 gets a content width of 750; with buttons taking 1100 it
// gets 1100.
void SelectTabbar::SizeContent() {
  if (!scrollRect_) return;
  // As wide as the buttons, at least as wide as the strip; scrolled to the start.
  scrollRect_->setProperty("contentWidth", std::max(width(), totalWidth_));
}

// The first record with this name wins; -1 means that no record has it.
int SelectTabbar::IndexOfName(const QString& name) const {
  for (size_t i = 0; i < selectContentList.size(); ++i) {
    if (QString::fromStdString(selectContentList[i].name.value_or("")) == name) return int(i);
  }
  return -1;
}

QQuickItem* SelectTabbar::ButtonOfIndex(int index) const {
  for (QQuickItem* button : Buttons()) {
    QQuickItem* text = FirstText(button);
    if (text && IndexOfName(text->property("text").toString()) == index) return button;
  }
  return nullptr;
}

void SelectTabbar::Style(QQuickItem* button, bool selected) {
  using Utilities::ColorUtil;
  if (QQuickItem* text = FirstText(button)) {
    text->setProperty("color", selected ? QColor::fromRgbF(1, 1, 1, 1)
                                        : ColorUtil::GetColorWithHeaxStr(u"#9CA4B3"));
    QFont font = text->property("font").value<QFont>();
    font.setBold(selected);
    text->setProperty("font", font);
  }
  if (QQuickItem* image = FirstImage(button))
    SetColor(image,
             selected ? ColorUtil::GetColorWithHeaxStr(u"#63FFE4") : QColor::fromRgbF(0, 0, 0, 0));
}

bool SelectTabbar::IsSelectedStyle(QQuickItem* button) {
  QQuickItem* text = FirstText(button);
  return text && text->property("font").value<QFont>().bold() &&
         text->property("color").value<QColor>() == QColor::fromRgbF(1, 1, 1, 1);
}

void SelectTabbar::OnButtonClicked(QQuickItem* button) {
  QQuickItem* text = FirstText(button);
  const int index = text ? IndexOfName(text->property("text").toString()) : -1;
  if (index < 0 || index == currentIndex) return;
  Style(button, true);
  // The old index has to be saved before it is overwritten, as it finds the button to unmark:
  // going from 0 to 2 leaves lastSelectIndex 0 and currentIndex 2. Both are set before the signal
  // and ClickTab, so handlers read the new state.
  lastSelectIndex = currentIndex;
  currentIndex = index;
  if (QQuickItem* last = ButtonOfIndex(lastSelectIndex)) Style(last, false);
  emit selectionChanged();
  if (ClickTab)
    ClickTab(QString::fromStdString(selectContentList[size_t(index)].type.value_or("")));
}

// Goes back to the first department without running ClickTab, so a caller that also wants the list
// reloaded must do that itself.
void SelectTabbar::ResetSelectTabInfo() {
  currentIndex = 0;
  lastSelectIndex = -1;
  for (QQuickItem* button : Buttons()) {
    QQuickItem* text = FirstText(button);
    Style(button, text && IndexOfName(text->property("text").toString()) == 0);
  }
  emit selectionChanged();
}

}  // namespace Orvanta::UI
