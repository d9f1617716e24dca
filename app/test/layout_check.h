#pragma once
// What a user meets on a page at one window size: every interactive item (button, text
// field, link text, item with a tap handler) must lie inside the visible design canvas
// and must not lie under another one. Items scrolled out of a scroll area count only
// with their visible part; while a modal dialog is up only its items count.
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace Orvanta::App::Testing {

// The faults under `scope`, each a line naming the items; `visible` is the window's
// visible design area in scene pixels.
QStringList LayoutFaults(QQuickItem* scope, const QRectF& visible);

// The interactive items the check looks at (for tests of the check itself).
QList<QQuickItem*> InteractiveItems(QQuickItem* scope);

}  // namespace Orvanta::App::Testing
