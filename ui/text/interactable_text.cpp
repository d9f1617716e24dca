/*
 * Shows text with links and turns taps on them into signals. A changed property or width runs
 * Rebuild, which processes the markup, lays the text out and gives the links their tap rectangles.
 * A press is accepted just on a link; the release then goes through HandleTap to hrefClick and,
 * while the label is enabled, to clickInteractableText. Text, links and layout have to match, so
 * Rebuild renews them together.
 */
#include "ui/text/interactable_text.h"

#include <QMouseEvent>
#include <algorithm>

#include "ui/text/fonts.h"

namespace Orvanta::Utilities {

InteractableText::InteractableText(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
  setAntialiasing(true);
  // The forwarding handler is connected while the label is enabled.
  connect(this, &InteractableText::hrefClick, this, [this](const QString& target) {
    if (isEnabled()) emit clickInteractableText(target);
  });
  // During construction the virtual GetDealedText resolves to this class, not to an override.
  Rebuild();
}

void InteractableText::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  Rebuild();
  emit textChanged();
}

void InteractableText::SetFontSize(double size) {
  if (size == fontSize_) return;
  fontSize_ = size;
  Rebuild();
  emit styleChanged();
}

void InteractableText::SetColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  Rebuild();
  emit styleChanged();
}

void InteractableText::SetHorizontalAlignment(int alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Rebuild();
  emit styleChanged();
}

void InteractableText::SetLineHeight(double value) {
  if (value == lineHeight_) return;
  lineHeight_ = value;
  Rebuild();
  emit styleChanged();
}

void InteractableText::SetColorStartStr(const QString& value) {
  if (value == colorStartStr) return;
  colorStartStr = value;
  Rebuild();
  emit styleChanged();
}

QString InteractableText::GetDealedText(const QString& originText) {
  // Refills hrefInfos as a side effect. That member is private, so an override needs to call this
  // method to get links.
  return LinkMarkup::Process(originText, colorStartStr, hrefInfos);
}

void InteractableText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // Wrapping depends on the width alone. The test also keeps a height set by Rebuild from starting
  // another rebuild.
  if (newGeometry.width() != oldGeometry.width()) Rebuild();
}

void InteractableText::Rebuild() {
  colorAddedStr = GetDealedText(text_);
  UI::RichTextLayout::Style style;
  style.font = UI::SystemFont(fontSize_);
  style.color = color_;
  style.alignment = Qt::Alignment(alignment_);
  style.lineHeight = lineHeight_;
  // Without a width yet, 1e6 keeps ordinary text from wrapping.
  layout_.Layout(colorAddedStr, style, width() > 0 ? width() : 1e6);
  const auto& vertices = layout_.Vertices();
  const int count = int(vertices.size());
  for (auto& info : hrefInfos) {
    info.clickAreas.clear();
    // The indexes are counted from the markup, so they are checked against the vertices the layout
    // really made.
    if (info.startIndex >= count) continue;
    const int stop = std::min(info.endIndex, count);
    // Corners i and i + 2 are top-left and bottom-right. Indexes 8 to 16 cover two characters,
    // with i at 8 and 12.
    for (int i = info.startIndex; i + 3 < stop; i += LinkMarkup::perCharVerCount) {
      const QPointF& first = vertices[size_t(i)];
      const QPointF& third = vertices[size_t(i + 2)];
      info.clickAreas.emplace_back(float(first.x()), float(third.x()), float(first.y()),
                                   float(third.y()));
    }
  }
  setImplicitHeight(layout_.Height());
  setImplicitWidth(layout_.NaturalWidth());
  update();
}

bool InteractableText::HitsLink(QPointF local) const {
  for (const auto& info : hrefInfos) {
    for (const auto& area : info.clickAreas) {
      if (area.Contains(float(local.x()), float(local.y()))) return true;
    }
  }
  return false;
}

void InteractableText::HandleTap(QPointF local) {
  // Copies: a handler may change the text.
  const auto infos = hrefInfos;
  for (const auto& info : infos) {
    for (const auto& area : info.clickAreas) {
      if (area.Contains(float(local.x()), float(local.y()))) {
        emit hrefClick(info.linkUrl);
        break;
      }
    }
  }
}

void InteractableText::mousePressEvent(QMouseEvent* event) {
  // Taps outside the links go to what lies below.
  if (HitsLink(event->position())) {
    event->accept();
  } else {
    event->ignore();
  }
}

void InteractableText::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release here after an accepted press. The point is tested again, so a pointer
  // moved off the links raises nothing.
  HandleTap(event->position());
  event->accept();
}

void InteractableText::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::TextAntialiasing);
  layout_.Draw(painter);
}

}  // namespace Orvanta::Utilities
