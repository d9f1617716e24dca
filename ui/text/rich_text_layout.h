#pragma once
// The text layout of the labels: colour, bold, italic and size tags are honoured and
// not drawn (so is any other tag), lines wrap at the width and may overflow below.
// Each drawn character yields four vertices (top-left, top-right, bottom-right,
// bottom-left, in the label's coordinates, y down); white space yields none.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace Orvanta::UI {

class RichTextLayout {
 public:
  struct Style {
    QFont font;
    QColor color = Qt::white;
    Qt::Alignment alignment = Qt::AlignLeft;
    double lineHeight = 1.0;  // multiple of the font's line spacing
  };

  void Layout(const QString& markup, const Style& style, double width);

  // The text without its tags.
  const QString& PlainText() const { return plain_; }
  // The colour the character at `index` (of PlainText) is drawn in.
  QColor ColorAt(int index) const;
  const std::vector<QPointF>& Vertices() const { return vertices_; }
  double Height() const { return height_; }
  double NaturalWidth() const { return naturalWidth_; }
  void Draw(QPainter* painter) const;

 private:
  QString plain_;
  QList<QTextLayout::FormatRange> formats_;
  std::unique_ptr<QTextLayout> layout_;
  std::vector<QPointF> vertices_;
  Style style_;
  double height_ = 0;
  double naturalWidth_ = 0;
};

}  // namespace Orvanta::UI
