#pragma once
// What the page tests share: the service's answer envelope for the fake HTTP client,
// the shown items of a type below a root, a click on an item's first button, and
// QString printed readably in failures.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/nav/view_query.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace Orvanta::UI::Testing {

// {"code": code, "message": message, "data": data} with `data` as JSON text.
inline std::string Envelope(int code, const std::string& message,
                            const std::string& data = "null") {
  return R"({"code":)" + std::to_string(code) + R"(,"message":")" + message + R"(","data":)" +
         data + "}";
}

// Every visible item of type T below `root` (itself included), in tree order.
template <class T>
std::vector<T*> FindAll(QQuickItem* root) {
  std::vector<T*> out;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (auto* t = qobject_cast<T*>(item); t && item->isVisible()) out.push_back(t);
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(root);
  return out;
}

// Clicks the first button in `item`; fails the test when there is none.
inline void Click(QQuickItem* item) {
  QQuickItem* button = UI::FirstButton(item);
  ASSERT_NE(button, nullptr);
  QMetaObject::invokeMethod(button, "clicked");
}

}  // namespace Orvanta::UI::Testing
