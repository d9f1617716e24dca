/*
 * Fills a scroll item with one button for each entry of kTools, a single time. A new scroll item,
 * the completion of the QML component and size changes all lead to LayOut, which returns until its
 * conditions hold, so these may come in any order. A non-zero itemWidth marks the layout as begun,
 * and laidOut tells waiting users that Binders() is filled.
 */
#include "tools/page/tool_view.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include "core/log/log.h"
#include "ui/nav/template_path.h"
#include "ui/qml_types.h"

namespace Orvanta::Model::Tools {

// The row number is the button's index, so the order must match ToolBinding::Index. The texts are
// read as UTF-8.
const ToolEntry ToolView::kTools[kToolCount] = {
    {"逐层显示", "RankDisplay_active", "RankDisplay_normal"},
    {"测量", "measure_active", "measure_normal"},
    {"裁剪盒", "ClipBox_active", "ClipBox_normal"},
    {"斜切面", "ClipPlane_active", "ClipPlane_normal"},
};

ToolView::ToolView(QQuickItem* parent) : QQuickItem(parent) {}

void ToolView::SetToolScroll(QQuickItem* scroll) {
  if (scroll_ == scroll) return;
  if (scroll_) disconnect(scroll_, nullptr, this, nullptr);
  scroll_ = scroll;
  if (scroll_) {
    connect(scroll_, &QQuickItem::widthChanged, this, &ToolView::LayOut);
    connect(scroll_, &QQuickItem::heightChanged, this, &ToolView::LayOut);
  }
  emit toolScrollChanged();
  LayOut();
}

void ToolView::componentComplete() {
  QQuickItem::componentComplete();
  LayOut();
}

void ToolView::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  LayOut();
}

void ToolView::LayOut() {
  // Once: the first time the list has a size.
  if (itemWidth > 0 || !isComponentComplete() || !scroll_ || scroll_->width() <= 0 ||
      scroll_->height() <= 0)
    return;
  QQmlEngine* engine = qmlEngine(this);
  if (!engine) return;
  // Items in a Flickable scroll only as children of its contentItem; a scroll item without that
  // property takes the buttons itself.
  QQuickItem* content = scroll_->property("contentItem").value<QQuickItem*>();
  if (!content) content = scroll_;
  QQmlComponent component(engine, UI::TemplateUrl(QString::fromUtf8(kItemTemplate)));
  if (component.isError()) {
    Log::Error("tool bar: " + component.errorString().toStdString());
    return;
  }
  // Set before the buttons are created, so a size change during the loop that calls LayOut again
  // stops at its first check.
  itemWidth = scroll_->width() / kToolCount;
  const double height = scroll_->height();
  for (int i = 0; i < kToolCount; ++i) {
    const ToolEntry& tool = kTools[i];
    QObject* object = component.createWithInitialProperties(
        {{"label", QString::fromUtf8(tool.label)},
         {"activeIcon", QStringLiteral("Sprite/") + QString::fromUtf8(tool.activeIcon)},
         {"normalIcon", QStringLiteral("Sprite/") + QString::fromUtf8(tool.normalIcon)}},
        qmlContext(this));
    auto* binder = qobject_cast<Utilities::FunctionBinder*>(object);
    if (!binder) {
      Log::Error("tool bar: the item template is not a FunctionBinder");
      delete object;
      return;
    }
    // Both parents are needed: the QObject parent owns and deletes the button, the parent item
    // places it in the visual scene.
    binder->setParent(content);
    binder->setParentItem(content);
    binder->setObjectName(QStringLiteral("tool%1").arg(i));
    binder->setSize(QSizeF(itemWidth, height));
    binder->setPosition(QPointF(itemWidth * i, 0));
    binders_.push_back(binder);
  }
  scroll_->setProperty("contentWidth", itemWidth * kToolCount);
  scroll_->setProperty("contentX", 0);
  emit laidOut();
}

void RegisterToolQmlTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  UI::RegisterQmlTypes();
  qmlRegisterType<ToolView>("Orvanta.Tools", 1, 0, "ToolView");
}

}  // namespace Orvanta::Model::Tools
