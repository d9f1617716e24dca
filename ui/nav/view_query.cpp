/*
 * Searches item trees depth first and reads or writes properties by name, so callers need no C++
 * type for the parts of a template. The finders are one recursive search with different
 * predicates, and the type predicates judge an object by its meta-object. The plain text and
 * colour setters do not report a missing property, while SetRequired logs it and returns false.
 */
#include "ui/nav/view_query.h"

#include <QMetaMethod>

#include "core/log/log.h"

namespace Orvanta::UI {

QQuickItem* FindFirstItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) {
  if (!root) return nullptr;
  if (match(root)) return root;
  // A child's whole subtree is searched before its next sibling: in root(a(x), b), x is tried
  // before b.
  for (QQuickItem* child : root->childItems()) {
    if (auto* found = FindFirstItem(child, match)) return found;
  }
  return nullptr;
}

QQuickItem* FindNamed(QQuickItem* root, const QString& name) {
  return FindFirstItem(root, [&](QQuickItem* i) { return i->objectName() == name; });
}

bool IsText(const QObject* object) {
  return object && object->inherits("QQuickText");
}

bool IsImage(const QObject* object) {
  // Matched by class name, so a renamed or moved class would stop matching without a compile
  // error.
  return object && (object->inherits("Orvanta::UI::SpriteImage") ||
                    object->inherits("Orvanta::Utilities::RoundRectGraphic") ||
                    object->inherits("QQuickRectangle"));
}

bool IsButton(const QObject* object) {
  // Needs this exact signature, inherited signals included; clicked(bool) would not match.
  return object && object->metaObject()->indexOfSignal("clicked()") >= 0;
}

QQuickItem* FirstText(QQuickItem* root) {
  return FindFirstItem(root, IsText);
}
QQuickItem* FirstImage(QQuickItem* root) {
  return FindFirstItem(root, IsImage);
}
QQuickItem* FirstButton(QQuickItem* root) {
  return FindFirstItem(root, IsButton);
}

bool SetFirstText(QQuickItem* root, const QString& text) {
  QQuickItem* label = FirstText(root);
  if (!label) return false;
  label->setProperty("text", text);
  return true;
}

QColor ColorOf(const QObject* item) {
  return item ? item->property("color").value<QColor>() : QColor();
}

void SetColor(QObject* item, const QColor& color) {
  if (item) item->setProperty("color", color);
}

bool SetRequired(QObject* object, const char* name, const QVariant& value) {
  // setProperty() alone would add a dynamic property under a misspelt name, so the declared ones
  // are checked first. It also fails when the value cannot be converted.
  if (object && object->metaObject()->indexOfProperty(name) >= 0 &&
      object->setProperty(name, value))
    return true;
  Log::Error(std::string("view set-up: no property \"") + name + "\" on " +
             (object ? object->metaObject()->className() : "null"));
  return false;
}

}  // namespace Orvanta::UI
