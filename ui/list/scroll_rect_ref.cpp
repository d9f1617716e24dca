/*
 * Wraps a Flickable through its property and signal names and turns drags into refresh and load
 * callbacks. During a drag OnScroll sets a flag and reports the pull; OnEndDrag acts on that flag
 * and clears it. Once the flickable is gone, property reads give 0 or null and writes do nothing.
 */
#include "ui/list/scroll_rect_ref.h"

#include <QVariant>

#include "ui/list/scroll_arithmetic.h"

namespace Orvanta::Common {

ScrollRectRef::ScrollRectRef(QQuickItem* flickable, QObject* parent)
    : QObject(parent), flickable_(flickable) {
  if (!flickable) return;
  // By name: the Flickable class is private to Qt Quick.
  connect(flickable, SIGNAL(dragStarted()), this, SLOT(HandleDragStarted()));
  connect(flickable, SIGNAL(dragEnded()), this, SLOT(HandleDragEnded()));
  connect(flickable, SIGNAL(contentYChanged()), this, SLOT(HandleContentY()));
}

QQuickItem* ScrollRectRef::Content() const {
  return flickable_ ? flickable_->property("contentItem").value<QQuickItem*>() : nullptr;
}

double ScrollRectRef::Top() const {
  return flickable_ ? flickable_->property("contentY").toDouble() : 0;
}

void ScrollRectRef::SetTop(double top) {
  if (flickable_) flickable_->setProperty("contentY", top);
}

double ScrollRectRef::ContentHeight() const {
  return flickable_ ? flickable_->property("contentHeight").toDouble() : 0;
}

void ScrollRectRef::SetContentHeight(double height) {
  if (flickable_) flickable_->setProperty("contentHeight", height);
}

double ScrollRectRef::NormalizedPosition() const {
  return ScrollMath::NormalizedPosition(Top(), ContentHeight(),
                                        flickable_ ? flickable_->height() : 0);
}

void ScrollRectRef::OnBeginDrag() {
  isDrag = true;
}

void ScrollRectRef::OnEndDrag() {
  if (isLoad) {
    if (ShowLoading) ShowLoading(false);
    if (LoadNewData) LoadNewData();
    isLoad = false;
  }
  if (isRef) {
    if (RefData) RefData();
    isRef = false;
  }
  isDrag = false;
}

// With refDist at -60, a top of -70 marks a refresh and -40 does not. A flag once set survives
// moving back before release. Movement without a drag, such as the glide after a flick, only emits
// valueChanged.
void ScrollRectRef::OnScroll() {
  if (isDrag) {
    const double top = Top();
    if (top < 0 && refDist > top) {
      isRef = true;
      if (ShowRef) ShowRef(true);
    } else if (NormalizedPosition() < 0) {
      isLoad = true;
      if (ShowLoading) ShowLoading(true);
    }
  }
  emit valueChanged();
}

}  // namespace Orvanta::Common
