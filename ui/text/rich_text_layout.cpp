/*
 * Turns tagged text into plain text with format ranges, then into wrapped lines and four corner
 * points per drawn character. Layout first reads the tags with a stack of states, whose top
 * formats the next piece of text, then places the lines, then walks them for the vertices. Draw
 * and ColorAt use what the last Layout call left, and the next call replaces it.
 */
#include "ui/text/rich_text_layout.h"

#include <QRegularExpression>
#include <QTextCharFormat>
#include <algorithm>

#include "ui/widgets/color_util.h"

namespace Orvanta::UI {
namespace {

// The look in force at one nesting level. A size of 0 or less leaves the font's own size, as for a
// font set in points, whose pixelSize is -1.
struct State {
  QColor color;
  bool bold = false;
  bool italic = false;
  double size = 0;
};

QColor ParseColor(QString value) {
  value = value.trimmed();
  // The length test keeps a lone quote from counting as both ends.
  if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
    value = value.mid(1, value.size() - 2);
  if (value.startsWith(u'#')) return Utilities::ColorUtil::GetColorWithHeaxStr(value);
  QColor named = QColor::fromString(value);
  return named.isValid() ? named : QColor();
}

}  // namespace

void RichTextLayout::Layout(const QString& markup, const Style& style, double width) {
  style_ = style;
  plain_.clear();
  formats_.clear();
  vertices_.clear();
  // The base entry comes from the style and is never popped, so stack.back() is valid even after
  // surplus closing tags.
  std::vector<State> stack{
      State{style.color, style.font.bold(), style.font.italic(), double(style.font.pixelSize())}};
  static const QRegularExpression tag(QStringLiteral("<(/?)(\\w+)?(?:=([^>]*))?>"),
                                      QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression anyTag(QStringLiteral("<.+?>"),
                                         QRegularExpression::DotMatchesEverythingOption);
  auto pushText = [&](const QString& text) {
    if (text.isEmpty()) return;
    const State& s = stack.back();
    QTextCharFormat format;
    format.setForeground(s.color);
    QFont f = style.font;
    f.setBold(s.bold);
    f.setItalic(s.italic);
    if (s.size > 0) f.setPixelSize(std::max(1, qRound(s.size)));
    format.setFont(f);
    // The range starts at the length of plain_ before the text is appended, so this has to come
    // first.
    formats_.push_back({int(plain_.size()), int(text.size()), format});
    plain_ += text;
  };
  qsizetype pos = 0;
  auto it = anyTag.globalMatch(markup);
  while (it.hasNext()) {
    const auto m = it.next();
    pushText(markup.mid(pos, m.capturedStart() - pos));
    pos = m.capturedEnd();
    const auto t = tag.match(m.captured(0), 0, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption);
    // Whatever does not fit the tag form as a whole is dropped without a change of state, such as
    // a tag with a space before its attribute.
    if (!t.hasMatch() || t.capturedLength() != m.capturedLength()) continue;
    const bool closing = !t.captured(1).isEmpty();
    const QString name = t.captured(2).toLower();
    if (name != u"color" && name != u"b" && name != u"i" && name != u"size") continue;
    if (closing) {
      // Names are not compared: a closing tag ends the latest opened one.
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    State next = stack.back();
    if (name == u"color") {
      const QColor c = ParseColor(t.captured(3));
      if (c.isValid()) next.color = c;
    } else if (name == u"b") {
      next.bold = true;
    } else if (name == u"i") {
      next.italic = true;
    } else if (name == u"size") {
      bool ok = false;
      const double size = t.captured(3).trimmed().toDouble(&ok);
      if (ok && size > 0) next.size = size;
    }
    // Pushed even if the value could not be read, so that the closing tag removes this entry and
    // not an outer one.
    stack.push_back(next);
  }
  pushText(markup.mid(pos));

  layout_ = std::make_unique<QTextLayout>(plain_, style.font);
  QTextOption option(style.alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_->setTextOption(option);
  layout_->setFormats(formats_);
  layout_->beginLayout();
  double y = 0;
  naturalWidth_ = 0;
  for (;;) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(1.0, width));
    // With a height of 20 and a factor of 1.2, the line is placed 2 below y and y grows by 24.
    const double extra = line.height() * (style.lineHeight - 1);
    line.setPosition(QPointF(0, y + std::max(0.0, extra) / 2));
    y += line.height() * std::max(style.lineHeight, 0.1);
    naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
  }
  layout_->endLayout();
  height_ = y;

  for (int i = 0; i < layout_->lineCount(); ++i) {
    const QTextLine line = layout_->lineAt(i);
    const int end = line.textStart() + line.textLength();
    for (int c = line.textStart(); c < end; ++c) {
      const QChar ch = plain_[c];
      if (ch.isLowSurrogate()) continue;
      int next = c + 1;
      char32_t code = ch.unicode();
      if (ch.isHighSurrogate() && next < plain_.size()) {
        code = QChar::surrogateToUcs4(ch, plain_[next]);
        ++next;
      }
      if (QChar::isSpace(code)) continue;
      const double x0 = line.cursorToX(c);
      const double x1 = line.cursorToX(next);
      const double top = line.y();
      const double bottom = line.y() + line.height();
      // In right-to-left text the next cursor position lies to the left, so the two are put in
      // order.
      const double left = std::min(x0, x1);
      const double right = std::max(x0, x1);
      vertices_.push_back(QPointF(left, top));
      vertices_.push_back(QPointF(right, top));
      vertices_.push_back(QPointF(right, bottom));
      vertices_.push_back(QPointF(left, bottom));
    }
  }
}

QColor RichTextLayout::ColorAt(int index) const {
  for (const auto& f : formats_) {
    if (index >= f.start && index < f.start + f.length) return f.format.foreground().color();
  }
  // Reached for an index outside the text, as the ranges cover all of plain_.
  return style_.color;
}

void RichTextLayout::Draw(QPainter* painter) const {
  if (!layout_) return;
  painter->setPen(style_.color);
  layout_->draw(painter, QPointF(0, 0));
}

}  // namespace Orvanta::UI
