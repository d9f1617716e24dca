/*
 * Walks the item tree under a scope, gathers the controls a user could hit as scene rectangles,
 * and tests those rectangles against the window and against each other. Both public functions go
 * through Gather, which first looks for a modal dialog and, if one is up, narrows the walk to it.
 * Nothing is kept between calls, so a result describes the scene at that moment.
 */
#include "app/test/layout_check.h"

#include <QMetaObject>
#include <functional>

namespace Orvanta::App::Testing {
namespace {

// Matching by class name reaches Qt Quick's private types without their headers.
bool Inherits(const QObject* o, const char* className) {
  return o->inherits(className);
}

bool IsInteractive(QQuickItem* item) {
  if (Inherits(item, "QQuickAbstractButton") || Inherits(item, "QQuickTextInput") ||
      Inherits(item, "QQuickTextEdit") || Inherits(item, "Orvanta::Utilities::InteractableText"))
    return true;
  // Pointer handlers are QObjects, not items, so childItems() would not list them.
  for (QObject* child : item->children())
    if (Inherits(child, "QQuickPointerHandler")) return true;
  return false;
}

// A full-window touch catcher: the dialog it belongs to is modal.
bool IsModalBackdrop(QQuickItem* item, const QRectF& visible) {
  if (!Inherits(item, "QQuickMouseArea")) return false;
  const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  // The one-pixel inset lets a backdrop that falls short by a rounding error still count.
  return r.contains(visible.adjusted(1, 1, -1, -1));
}

double EffectiveOpacity(QQuickItem* item) {
  double o = 1;
  // opacity() is the item's own value, so a faded parent shows only in the product: 0.5 over 0.01
  // gives 0.005, which Collect skips.
  for (QQuickItem* i = item; i; i = i->parentItem()) o *= i->opacity();
  return o;
}

struct Found {
  QQuickItem* item;
  QRectF rect;    // in the scene, cut to the scroll areas it lies in
  bool scrolled;  // inside a scroll area
};

QString Name(QQuickItem* item) {
  QString name = item->objectName();
  QString text = item->property("text").toString();
  if (text.isEmpty())
    if (auto* content = item->property("contentItem").value<QQuickItem*>())
      text = content->property("text").toString();
  QString out = QString::fromLatin1(item->metaObject()->className());
  if (!name.isEmpty()) out += " \"" + name + "\"";
  if (!text.isEmpty()) out += " '" + text.left(24) + "'";
  return out;
}

QString Rect(const QRectF& r) {
  return QStringLiteral("(%1,%2 %3x%4)")
      .arg(r.x(), 0, 'f', 0)
      .arg(r.y(), 0, 'f', 0)
      .arg(r.width(), 0, 'f', 0)
      .arg(r.height(), 0, 'f', 0);
}

// `clip` has no effect until a scroll area is entered; before that the full rectangle is kept, so
// that LayoutFaults can see it stick out of the window.
void Collect(QQuickItem* item, QRectF clip, bool scrolled, std::vector<Found>& out) {
  if (!item->isVisible() || EffectiveOpacity(item) < 0.01) return;
  const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  if (IsInteractive(item) && rect.width() > 0.5 && rect.height() > 0.5) {
    // A button spanning y 900 to 1000 in a scroll area ending at 950 counts as 900 to 950; one
    // scrolled out entirely is dropped.
    const QRectF cut = scrolled ? rect.intersected(clip) : rect;
    if (!cut.isEmpty()) out.push_back({item, cut, scrolled});
    // What a control holds inside (its label, its text line) is the control.
    if (Inherits(item, "QQuickAbstractButton") || Inherits(item, "QQuickTextInput") ||
        Inherits(item, "QQuickTextEdit"))
      return;
  }
  if (Inherits(item, "QQuickFlickable")) {
    // Nested scroll areas narrow the clip to what they share.
    clip = scrolled ? clip.intersected(rect) : rect;
    scrolled = true;
  }
  for (QQuickItem* child : item->childItems()) Collect(child, clip, scrolled, out);
}

// Depth first, a later or deeper backdrop replaces an earlier one. Returns the backdrop's parent,
// since the dialog's controls are its siblings.
QQuickItem* LastModal(QQuickItem* item, const QRectF& visible) {
  if (!item->isVisible()) return nullptr;
  QQuickItem* found = IsModalBackdrop(item, visible) ? item->parentItem() : nullptr;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* inner = LastModal(child, visible)) found = inner;
  return found;
}

// True when one item is the other's ancestor; a button inside a tappable row overlaps it by
// design.
bool Related(QQuickItem* a, QQuickItem* b) {
  for (QQuickItem* i = a; i; i = i->parentItem())
    if (i == b) return true;
  for (QQuickItem* i = b; i; i = i->parentItem())
    if (i == a) return true;
  return false;
}

std::vector<Found> Gather(QQuickItem* scope, const QRectF& visible) {
  std::vector<Found> found;
  if (!scope) return found;
  QQuickItem* modal = LastModal(scope, visible);
  Collect(modal ? modal : scope, visible, false, found);
  return found;
}

}  // namespace

QList<QQuickItem*> InteractiveItems(QQuickItem* scope) {
  QList<QQuickItem*> out;
  const QRectF all =
      scope ? scope->mapRectToScene(QRectF(0, 0, scope->width(), scope->height())) : QRectF();
  for (const Found& f : Gather(scope, all)) out << f.item;
  return out;
}

QStringList LayoutFaults(QQuickItem* scope, const QRectF& visible) {
  QStringList faults;
  const std::vector<Found> found = Gather(scope, visible);
  // Half a pixel either way is rounding, not a fault.
  const QRectF inside = visible.adjusted(-0.5, -0.5, 0.5, 0.5);
  for (const Found& f : found)
    if (!inside.contains(f.rect))
      faults << Name(f.item) + " " + Rect(f.rect) + " lies outside the window " + Rect(visible);
  for (size_t i = 0; i < found.size(); ++i) {
    for (size_t k = i + 1; k < found.size(); ++k) {
      if (Related(found[i].item, found[k].item)) continue;
      const QRectF both = found[i].rect.intersected(found[k].rect);
      // Neighbours may share up to one pixel; an overlap must exceed that in both directions.
      if (both.width() > 1 && both.height() > 1)
        faults << Name(found[i].item) + " " + Rect(found[i].rect) + " and " + Name(found[k].item) +
                      " " + Rect(found[k].rect) + " lie over each other";
    }
  }
  return faults;
}

}  // namespace Orvanta::App::Testing
