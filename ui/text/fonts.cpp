/*
 * Maps "Arial" to the fonts that stand in for it, builds fonts at a pixel size and adds up text
 * widths. InstallFonts comes first, since the other functions rely on its substitutions.
 */
#include "ui/text/fonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>

namespace Orvanta::UI {

void InstallFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  QFont::insertSubstitutions(kSystemFontFamily, {"Liberation Sans", "Noto Sans CJK SC"});
  QFont::insertSubstitutions("Liberation Sans", {"Noto Sans CJK SC"});
  QFont app(kSystemFontFamily);
  QGuiApplication::setFont(app);
}

QFont SystemFont(double pixelSize, FontStyle style) {
  QFont font(kSystemFontFamily);
  // QFont rejects pixel sizes of 0 or less, so 0.4 becomes 1.
  font.setPixelSize(std::max(1, qRound(pixelSize)));
  font.setBold(style == FontStyle::Bold || style == FontStyle::BoldAndItalic);
  font.setItalic(style == FontStyle::Italic || style == FontStyle::BoldAndItalic);
  return font;
}

float GetTextWidth(int fontsize, const QString& text, FontStyle fontStyle) {
  const QFontMetricsF metrics(SystemFont(fontsize, fontStyle));
  double width = 0;
  // Whole code points, so a character outside the BMP counts once.
  for (qsizetype i = 0; i < text.size();) {
    // A high surrogate at the very end has no partner and is measured alone.
    const qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    width += metrics.horizontalAdvance(text.mid(i, n));
    i += n;
  }
  return static_cast<float>(width);
}

}  // namespace Orvanta::UI
