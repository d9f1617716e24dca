/*
 * Replaces links by coloured text and records for each its target and vertex range. Process goes
 * through the matches in order and keeps a running count of drawn characters, for which DrawnCount
 * strips the tags. That count has to follow the same rules as the layout that makes the vertices,
 * or the ranges point at the wrong characters.
 */
#include "ui/text/link_markup.h"

namespace Orvanta::Utilities {

const QRegularExpression& LinkMarkup::HrefRegex() {
  static const QRegularExpression re(QString::fromLatin1(pattern),
                                     QRegularExpression::DotMatchesEverythingOption);
  return re;
}

const QRegularExpression& LinkMarkup::OtherRegex() {
  static const QRegularExpression re(QString::fromLatin1(otherPattern),
                                     QRegularExpression::DotMatchesEverythingOption);
  return re;
}

int LinkMarkup::DrawnCount(const QString& text) {
  QString plain = text;
  plain.remove(OtherRegex());
  int count = 0;
  for (qsizetype i = 0; i < plain.size(); ++i) {
    const QChar c = plain[i];
    if (c.isLowSurrogate()) continue;  // one character with its high half
    if (c.isHighSurrogate() && i + 1 < plain.size()) {
      if (!QChar::isSpace(QChar::surrogateToUcs4(c, plain[i + 1]))) ++count;
      continue;
    }
    if (!c.isSpace()) ++count;
  }
  return count;
}

QString LinkMarkup::Process(const QString& originText, const QString& colorStartStr,
                            std::vector<HyperlinkInfo>& hrefInfos) {
  // One builder for all labels: the UI runs on one thread.
  static QString textRebuild;
  textRebuild.clear();
  hrefInfos.clear();
  qsizetype position = 0;
  int visible = 0;
  auto matches = HrefRegex().globalMatch(originText);
  while (matches.hasNext()) {
    const auto match = matches.next();
    const QString before = originText.mid(position, match.capturedStart() - position);
    textRebuild += before;
    // Its characters are not counted, so it must hold tags alone; drawn text in it would shift the
    // indexes.
    textRebuild += colorStartStr;
    const QString shown = match.captured(2);
    const int start = visible + DrawnCount(before);
    HyperlinkInfo info;
    // With "ab " before a link that shows "c d", start is 2 and two more characters are drawn, so
    // the range is 8 to 16.
    info.startIndex = perCharVerCount * start;
    info.endIndex = perCharVerCount * (start + DrawnCount(shown));
    info.linkUrl = match.captured(1);
    hrefInfos.push_back(std::move(info));
    textRebuild += shown;
    textRebuild += QLatin1String(colorEndStr);
    position = match.capturedEnd();
    visible = start + DrawnCount(shown);
  }
  // With no link at all this is the whole text.
  textRebuild += originText.mid(position);
  return textRebuild;
}

}  // namespace Orvanta::Utilities
