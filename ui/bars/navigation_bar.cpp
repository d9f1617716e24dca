/*
 * Lays out a page's top bar as three columns and fills them with items made from templates. The
 * public setters go through Create, which instantiates an item in its column, and Adopt, which
 * makes later changes of its size or visibility trigger a new layout. Arrange computes the whole
 * layout from the bar's size, the two reserved side widths and the items' own sizes, so it can run
 * again at any time. The bar takes its width from its parent and its height from the device's
 * inset and scale.
 */
#include "ui/bars/navigation_bar.h"

#include <QQuickWindow>
#include <QSGRectangleNode>
#include <algorithm>

#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/text/fonts.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/device_adapter.h"

namespace Orvanta::UI {
namespace {

constexpr double kBarPadding = 40;
constexpr double kSpacing = 20;
constexpr double kRootShare = 0.6;

QQuickItem* MakeArea(QQuickItem* parent, const char* name) {
  auto* item = new QQuickItem(parent);
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

}  // namespace

// root_ is declared before the three areas, so it is already set when they are made inside it.
// FollowParent is called here because the itemChange override is not reached while the base is
// being constructed.
NavigationBar::NavigationBar(QQuickItem* parent)
    : QQuickItem(parent),
      root_(MakeArea(this, "Root")),
      leftArea_(MakeArea(root_, "Left")),
      middleArea_(MakeArea(root_, "Middle")),
      rightArea_(MakeArea(root_, "Right")) {
  setFlag(ItemHasContents, true);
  setHeight(BarHeight());
  FollowParent();
  Arrange();
}

double NavigationBar::BarHeight() {
  return std::max(DeviceAdapter::TopInset() +
                      DeviceAdapter::Scale() * double(DeviceAdapter::NavigationBarHeight),
                  kMinimumHeight);
}

void NavigationBar::componentComplete() {
  QQuickItem::componentComplete();
  // QML's own property values are in by now; a height given there is replaced by the computed one.
  setHeight(BarHeight());
  FollowParent();
}

void NavigationBar::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemParentHasChanged) FollowParent();
}

void NavigationBar::FollowParent() {
  // Comes before the null check, so a bar without a parent no longer follows the former one.
  QObject::disconnect(parentWidth_);
  QQuickItem* p = parentItem();
  if (!p) return;
  setX(0);
  setY(0);
  // A new width runs geometryChange and with it Arrange, so no direct call is needed.
  setWidth(p->width());
  parentWidth_ = connect(p, &QQuickItem::widthChanged, this, [this] {
    if (parentItem()) setWidth(parentItem()->width());
  });
}

void NavigationBar::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  Arrange();
  update();
}

void NavigationBar::SetBGColor(const QColor& color) {
  if (color == bgColor_) return;
  bgColor_ = color;
  emit bgColorChanged();
  update();
}

QSGNode* NavigationBar::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
  auto* rect = static_cast<QSGRectangleNode*>(node);
  if (!rect) rect = window()->createRectangleNode();
  rect->setRect(boundingRect());
  rect->setColor(bgColor_);
  return rect;
}

// Disconnecting comes first, since hiding the item would otherwise run Arrange for something on
// its way out. Clearing the parent item takes it off the bar at once, while deleteLater keeps it
// alive for a handler of its own that may still be running.
void NavigationBar::Discard(QQuickItem* item) {
  if (!item) return;
  QObject::disconnect(item, nullptr, this, nullptr);
  item->setVisible(false);
  item->setParentItem(nullptr);
  item->deleteLater();
}

void NavigationBar::Adopt(QQuickItem* item, QQuickItem* area) {
  item->setParentItem(area);
  connect(item, &QQuickItem::widthChanged, this, &NavigationBar::Arrange);
  connect(item, &QQuickItem::heightChanged, this, &NavigationBar::Arrange);
  connect(item, &QQuickItem::visibleChanged, this, &NavigationBar::Arrange);
}

// Returns null without a context, a template or an instance; the callers then leave the bar as it
// was.
QQuickItem* NavigationBar::Create(QQmlComponent* itemTemplate, QQuickItem* area) {
  UiContext* context = UiContext::Of(this);
  if (!context || !itemTemplate) return nullptr;
  QQuickItem* item = context->Instantiate(itemTemplate, area);
  if (item) Adopt(item, area);
  return item;
}

QQuickItem* NavigationBar::Create(NavigationItemKind kind, const QString& name, QQuickItem* area) {
  UiContext* context = UiContext::Of(this);
  if (!context) return nullptr;
  QQuickItem* item =
      context->Instantiate(kind == NavigationItemKind::Text ? QStringLiteral("UI/NavigationText")
                                                            : QStringLiteral("UI/NavigationButton"),
                           area);
  if (!item) return nullptr;
  item->setObjectName(name);
  Adopt(item, area);
  return item;
}

// The new item is made before the old one is discarded, so a failed template leaves the present
// item in place. `width` is what the column reserves; the item itself is not resized to it.
QQuickItem* NavigationBar::SetLeftNavigationItem(QQmlComponent* itemTemplate, float width) {
  QQuickItem* item = Create(itemTemplate, leftArea_);
  if (!item) return nullptr;
  Discard(left_);
  left_ = item;
  leftAreaWidth_ = width;
  LayoutSubNodes();
  return item;
}

QQuickItem* NavigationBar::SetMiddleNavigationItem(QQmlComponent* itemTemplate) {
  QQuickItem* item = Create(itemTemplate, middleArea_);
  if (!item) return nullptr;
  Discard(middle_);
  middle_ = item;
  Arrange();
  emit itemsChanged();
  return item;
}

QQuickItem* NavigationBar::AddRightNavigationItem(QQmlComponent* itemTemplate, float width) {
  // Counts live items only, as RightNavigationItems skips those destroyed elsewhere. With two
  // present, nothing is created.
  if (RightNavigationItems().size() >= size_t(rightItemCount)) return nullptr;
  QQuickItem* item = Create(itemTemplate, rightArea_);
  if (!item) return nullptr;
  right_.push_back(item);
  // Reserved widths add up: 60 and then 100 make a column of 160.
  rightAreaWidth_ += width;
  LayoutSubNodes();
  return item;
}

QQuickItem* NavigationBar::SetLeftNavigationItem(NavigationItemKind kind, const QString& name,
                                                 float width) {
  QQuickItem* item = Create(kind, name, leftArea_);
  if (!item) return nullptr;
  Discard(left_);
  left_ = item;
  leftAreaWidth_ = width;
  LayoutSubNodes();
  return item;
}

QQuickItem* NavigationBar::SetMiddleNavigationItem(NavigationItemKind kind, const QString& name) {
  QQuickItem* item = Create(kind, name, middleArea_);
  if (!item) return nullptr;
  Discard(middle_);
  middle_ = item;
  Arrange();
  emit itemsChanged();
  return item;
}

QQuickItem* NavigationBar::AddRightNavigationItem(NavigationItemKind kind, const QString& name,
                                                  float width) {
  QQuickItem* item = Create(kind, name, rightArea_);
  if (!item) return nullptr;
  right_.push_back(item);
  rightAreaWidth_ += width;
  LayoutSubNodes();
  return item;
}

void NavigationBar::HiddenLeftItem() {
  // leftAreaWidth_ is kept, so the title does not shift when the left item goes.
  if (left_) left_->setVisible(false);
}

// Each call builds a new text and discards the former middle item. Font and text are set after the
// first Arrange; if they change the item's height, the connections made in Adopt bring Arrange
// back to centre it again.
QQuickItem* NavigationBar::SetTitle(const QString& text) {
  QQuickItem* title = SetMiddleNavigationItem(NavigationItemKind::Text);
  if (!title) return nullptr;
  QFont font = SystemFont(36, FontStyle::Bold);
  title->setProperty("font", font);
  title->setProperty("color", Utilities::ColorUtil::GetColorWithHeaxStr(u"#C9D3E6"));
  title->setProperty("text", text);
  return title;
}

std::vector<QQuickItem*> NavigationBar::RightNavigationItems() const {
  std::vector<QQuickItem*> items;
  for (const auto& i : right_) {
    if (i) items.push_back(i);
  }
  return items;
}

void NavigationBar::LayoutSubNodes() {
  Arrange();
  emit itemsChanged();
}

void NavigationBar::Arrange() {
  const double w = width();
  const double h = height();
  // The items live in the lower 60 percent: a 220 tall bar puts the root at y = 88 with a height
  // of 132.
  root_->setPosition(QPointF(0, h * (1 - kRootShare)));
  root_->setSize(QSizeF(w, h * kRootShare));
  const double areaH = root_->height();
  // Both side columns take the wider of the two widths, which keeps the middle column centred on
  // the bar. With 100 left, 160 right and a bar 750 wide, side is 160 and the middle is 750 - 80 -
  // 40 - 320 = 310, starting at 220, so its centre is at 375. The right column then runs from 550
  // to 710, one padding short of the edge.
  const double side = std::max(leftAreaWidth_, rightAreaWidth_);
  const double middleW = std::max(0.0, w - 2 * kBarPadding - 2 * kSpacing - 2 * side);
  leftArea_->setPosition(QPointF(kBarPadding, 0));
  leftArea_->setSize(QSizeF(side, areaH));
  middleArea_->setPosition(QPointF(kBarPadding + side + kSpacing, 0));
  middleArea_->setSize(QSizeF(middleW, areaH));
  rightArea_->setPosition(QPointF(kBarPadding + side + kSpacing + middleW + kSpacing, 0));
  rightArea_->setSize(QSizeF(side, areaH));

  if (left_) left_->setPosition(QPointF(0, (areaH - left_->height()) / 2));
  // Text gets the full column width. This can re-enter Arrange through widthChanged; the nested
  // run finds the width already equal, so it goes no deeper.
  if (middle_ && IsText(middle_)) middle_->setWidth(middleW);
  if (middle_)
    middle_->setPosition(
        QPointF((middleW - middle_->width()) / 2, (areaH - middle_->height()) / 2));
  double total = 0;
  const auto rights = RightNavigationItems();
  for (auto* item : rights) total += item->width();
  // The count becomes a double before 1 is taken off, so an empty list gives -1 and then 0 instead
  // of wrapping around.
  total += kSpacing * std::max<double>(0, double(rights.size()) - 1);
  // Packs the items against the column's right edge. Two items 60 wide in a column of 160 total
  // 140, so they start at 20 and 100 and end at 160. A total wider than the column makes x
  // negative, and the row then reaches out to the left.
  double x = side - total;
  for (auto* item : rights) {
    item->setPosition(QPointF(x, (areaH - item->height()) / 2));
    x += item->width() + kSpacing;
  }
}

}  // namespace Orvanta::UI
