/*
 * Turns HTML colour text into QColor, compares colours and formats them as text. Parsing reads the
 * digits one by one into a small array, then joins them into four channels of 0 to 255.
 */
#include "ui/widgets/color_util.h"

#include <array>
#include <optional>

namespace Orvanta::Utilities {
namespace {

std::optional<int> HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return std::nullopt;
}

}  // namespace

// Failure returns transparent black, which "#0000" gives too, so the result alone does not tell
// them apart.
QColor ColorUtil::GetColorWithHeaxStr(QStringView str) {
  const QColor none = QColor::fromRgbF(0, 0, 0, 0);
  if (str.size() < 2 || str[0] != u'#') return none;
  const QStringView digits = str.mid(1);
  const qsizetype n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return none;
  std::array<int, 8> v{};
  for (qsizetype i = 0; i < n; ++i) {
    auto d = HexDigit(digits[i]);
    if (!d) return none;
    v[static_cast<size_t>(i)] = *d;
  }
  // Alpha stays 255 when the text has three or six digits.
  std::array<int, 4> rgba{0, 0, 0, 255};
  if (n <= 4) {
    // Multiplying by 17 doubles the digit: 8 gives 136, which is 0x88.
    for (qsizetype i = 0; i < n; ++i) rgba[static_cast<size_t>(i)] = v[static_cast<size_t>(i)] * 17;
  } else {
    for (qsizetype i = 0; i < n / 2; ++i) {
      const auto k = static_cast<size_t>(i);
      // The pair "69" gives 6 * 16 + 9 = 105.
      rgba[k] = v[2 * k] * 16 + v[2 * k + 1];
    }
  }
  return QColor::fromRgbF(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
}

bool ColorUtil::Equal(const QColor& a, const QColor& b) {
  const double dr = a.redF() - b.redF();
  const double dg = a.greenF() - b.greenF();
  const double db = a.blueF() - b.blueF();
  const double da = a.alphaF() - b.alphaF();
  // One 8-bit step in a channel is 1/255, about 1.5e-5 when squared, so it already counts as
  // different.
  return dr * dr + dg * dg + db * db + da * da < 1e-10;
}

QString ColorUtil::ToText(const QColor& color) {
  return QStringLiteral("RGBA(%1, %2, %3, %4)")
      .arg(color.redF(), 0, 'f', 3)
      .arg(color.greenF(), 0, 'f', 3)
      .arg(color.blueF(), 0, 'f', 3)
      .arg(color.alphaF(), 0, 'f', 3);
}

}  // namespace Orvanta::Utilities
