#pragma once
// Shared by the dialog components: giving a part its rounded background.
#include <QColor>
#include <QQuickItem>
#include <QString>

namespace Orvanta::UI {

// The part's rounded background: the part itself when it is a RoundRectGraphic, else
// the first image inside it that is one. Gets shader, corner area and colour; false
// when the part has none.
bool StyleRounded(QQuickItem* part, const QString& shader, double cornerArea, const QColor& color);

// Centres `box` in its parent at `size`.
void CenterIn(QQuickItem* box, const QSizeF& size);

}  // namespace Orvanta::UI
