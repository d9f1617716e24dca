#pragma once
// Engine colours and Qt colours.
#include <QColor>

#include "engine/math.h"

namespace Orvanta::Panel::Component {

inline QColor ToQColor(const Engine::Color& c) {
  return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}
inline Engine::Color ToEngineColor(const QColor& c) {
  return {static_cast<float>(c.redF()), static_cast<float>(c.greenF()),
          static_cast<float>(c.blueF()), static_cast<float>(c.alphaF())};
}

// Assigns and emits only on a real change.
template <class T, class Emit>
bool SetAndNotify(T& field, const T& value, Emit&& notify) {
  if (field == value) return false;
  field = value;
  notify();
  return true;
}

}  // namespace Orvanta::Panel::Component
