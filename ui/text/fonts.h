#pragma once
// The system font of the views is "Arial": it resolves to Liberation Sans (its metric
// twin) and, for Chinese text, to Noto Sans CJK SC.
#include <QFont>
#include <QString>

namespace Orvanta::UI {

inline constexpr const char* kSystemFontFamily = "Arial";

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// Installs the substitutions and makes "Arial" the application font. Idempotent; needs
// the QGuiApplication.
void InstallFonts();

// "Arial" at `pixelSize` canvas units in `style`.
QFont SystemFont(double pixelSize, FontStyle style = FontStyle::Normal);

// The width of `text` in the system font: the sum of the horizontal advances of its
// characters, one by one (no kerning between them).
float GetTextWidth(int fontsize, const QString& text, FontStyle fontStyle);

}  // namespace Orvanta::UI
