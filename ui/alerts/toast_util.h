#pragma once
// Short messages with an icon that remove themselves after some seconds. Toasts do
// not queue: each shows at once, later ones on top.
#include <QQuickItem>
#include <QString>
#include <cstdint>

#include "ui/text/fonts.h"

namespace Orvanta::Utilities {

enum class ToastIconType : int32_t { Success = 0, Error = 1, Warnning = 2 };

class ToastUtil {
 public:
  static constexpr int kFontSize = 32;
  static constexpr double kExtraWidth = 244;
  static constexpr double kHeight = 110;

  // Shows the toast in `Paraent` (normally the container of the pages) for `druation`
  // seconds. Returns the toast's root (null when the template failed).
  static QQuickItem* AddToastWith(const QString& toastContent, ToastIconType type,
                                  QQuickItem* Paraent, int druation);
  // Width of `text` in "Arial" at `fontsize`: the sum of the characters' advances.
  static float GetTextWidth(int fontsize, const QString& text,
                            UI::FontStyle fontStyle = UI::FontStyle::Normal);
};

}  // namespace Orvanta::Utilities
