#pragma once
// Finding the parts of a view the way the components name them: "the first text", "the
// first image", "the first button" inside a node, in depth-first order starting with
// the node itself.
#include <QColor>
#include <QQuickItem>
#include <QString>
#include <functional>

namespace Orvanta::UI {

QQuickItem* FindFirstItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& match);
// A node named `name` (objectName) below root, or root itself.
QQuickItem* FindNamed(QQuickItem* root, const QString& name);

// QML Text.
bool IsText(const QObject* object);
// Something drawn in one colour that a component may tint: a sprite image, a rounded
// rectangle graphic or a Rectangle.
bool IsImage(const QObject* object);
// A control with a clicked() signal (AbstractButton and its kin).
bool IsButton(const QObject* object);

QQuickItem* FirstText(QQuickItem* root);
QQuickItem* FirstImage(QQuickItem* root);
QQuickItem* FirstButton(QQuickItem* root);

// Text and colour of the first text inside `root`; false when there is none.
bool SetFirstText(QQuickItem* root, const QString& text);
QColor ColorOf(const QObject* item);
void SetColor(QObject* item, const QColor& color);

// Sets a property that must exist, reporting a view set-up fault at error level
// otherwise.
bool SetRequired(QObject* object, const char* name, const QVariant& value);

}  // namespace Orvanta::UI
