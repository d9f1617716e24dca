#pragma once
// Link markup of InteractableText: <a href=TARGET>shown text</a>. The shown text is
// wrapped in the link colour, and each link records which drawn characters it covers
// (as vertex indexes, four per drawn character: tags and white space draw none).
#include <QRegularExpression>
#include <QString>
#include <vector>

namespace Orvanta::Utilities {

struct ClickAreas {
  ClickAreas(float xMin_, float xMax_, float yMin_, float yMax_)
      : xMin(xMin_), xMax(xMax_), yMin(yMin_), yMax(yMax_) {}
  float xMin, xMax, yMin, yMax;
  // Strictly inside.
  bool Contains(float x, float y) const { return xMin < x && x < xMax && yMin < y && y < yMax; }
};

struct HyperlinkInfo {
  int startIndex = 0;  // first vertex of the link
  int endIndex = 0;    // one past its last vertex
  QString linkUrl;
  std::vector<ClickAreas> clickAreas;
};

struct LinkMarkup {
  static constexpr const char* pattern = "<a href=([^>\\n\\s]+)>(.*?)(</a>)";
  static constexpr const char* otherPattern = "<.+?>";
  static constexpr const char* colorEndStr = "</color>";
  static constexpr int perCharVerCount = 4;

  static const QRegularExpression& HrefRegex();
  static const QRegularExpression& OtherRegex();

  // Characters the layout draws for `text`: tags removed, white space not counted.
  static int DrawnCount(const QString& text);

  // The processed text (links replaced by their coloured shown text) and the links.
  static QString Process(const QString& originText, const QString& colorStartStr,
                         std::vector<HyperlinkInfo>& hrefInfos);
};

}  // namespace Orvanta::Utilities
