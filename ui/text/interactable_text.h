#pragma once
// A text label whose text may hold links (<a href=TARGET>shown text</a>): the shown
// text is drawn in the link colour, every drawn character of a link gets a rectangle
// on the real text layout, and a tap inside one raises the link's target.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <vector>

#include "ui/text/link_markup.h"
#include "ui/text/rich_text_layout.h"

namespace Orvanta::Utilities {

class InteractableText : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY textChanged)
  Q_PROPERTY(double fontSize READ FontSize WRITE SetFontSize NOTIFY styleChanged)
  Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY styleChanged)
  Q_PROPERTY(int horizontalAlignment READ HorizontalAlignment WRITE SetHorizontalAlignment NOTIFY
                 styleChanged)
  Q_PROPERTY(double lineHeight READ LineHeight WRITE SetLineHeight NOTIFY styleChanged)
  Q_PROPERTY(QString colorStartStr READ ColorStartStr WRITE SetColorStartStr NOTIFY styleChanged)

 public:
  explicit InteractableText(QQuickItem* parent = nullptr);

  QString Text() const { return text_; }
  void SetText(const QString& text);
  double FontSize() const { return fontSize_; }
  void SetFontSize(double size);
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
  int HorizontalAlignment() const { return alignment_; }
  void SetHorizontalAlignment(int alignment);
  double LineHeight() const { return lineHeight_; }
  void SetLineHeight(double value);
  QString ColorStartStr() const { return colorStartStr; }
  void SetColorStartStr(const QString& value);

  // The processed text: links replaced by their coloured shown text.
  virtual QString GetDealedText(const QString& originText);
  const QString& ColorAddedStr() const { return colorAddedStr; }
  const std::vector<HyperlinkInfo>& HrefInfos() const { return hrefInfos; }
  const UI::RichTextLayout& TextLayout() const { return layout_; }
  // A tap at a point of the label (its own coordinates).
  Q_INVOKABLE void HandleTap(QPointF local);

  void paint(QPainter* painter) override;

 signals:
  void textChanged();
  void styleChanged();
  // OnClickInteractableText: a link was tapped while the label is enabled.
  void clickInteractableText(const QString& target);
  // onHrefClick: the internal event.
  void hrefClick(const QString& target);

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Rebuild();
  bool HitsLink(QPointF local) const;

  QString text_;
  double fontSize_ = 28;
  QColor color_ = QColor(0xC9, 0xD3, 0xE6);
  int alignment_ = Qt::AlignLeft;
  double lineHeight_ = 1.2;
  QString colorStartStr = QStringLiteral("<color=\"#63FFE4\">");
  QString colorAddedStr;
  std::vector<HyperlinkInfo> hrefInfos;
  UI::RichTextLayout layout_;
};

}  // namespace Orvanta::Utilities
