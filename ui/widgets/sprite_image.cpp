/*
 * Paints one image, taken from a picture set in code or else from the file its source resolved to.
 * The setters store their value, signal it and request a repaint. Each paint calls Render, which
 * loads the file anew, scales it and applies the colour, so no rendered result is kept between
 * paints.
 */
#include "ui/widgets/sprite_image.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QtMath>

#include "core/log/log.h"
#include "ui/nav/template_path.h"

namespace Orvanta::UI {

SpriteImage::SpriteImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setFillColor(Qt::transparent);
}

void SpriteImage::SetSource(const QString& source) {
  // With a picture set from code, even an unchanged source goes on, dropping that picture and
  // returning to the file.
  if (source == source_ && picture_.isNull()) return;
  source_ = source;
  picture_ = QImage();
  file_ = source.isEmpty() ? QString() : ImageFile(source);
  if (!source.isEmpty() && file_.isEmpty())
    Log::Error(("view set-up: no image " + source).toStdString());
  emit sourceChanged();
  emit pictureChanged();
  update();
}

void SpriteImage::SetColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  emit colorChanged();
  update();
}

void SpriteImage::SetPreserveAspect(bool value) {
  if (value == preserveAspect_) return;
  preserveAspect_ = value;
  emit preserveAspectChanged();
  update();
}

void SpriteImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  emit pictureChanged();
  update();
}

QImage SpriteImage::Render(const QSize& size) const {
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  if (size.isEmpty()) return out;
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QSizeF natural;
  QSvgRenderer svg;
  const bool isSvg = picture_.isNull() && file_.endsWith(QStringLiteral(".svg"));
  QImage raster = picture_;
  if (isSvg) {
    svg.load(file_);
    natural = svg.defaultSize();
  } else {
    if (raster.isNull() && !file_.isEmpty()) raster.load(file_);
    natural = raster.size();
  }
  // No file, or one that fails to load, has an empty size and leaves the result transparent.
  if (natural.isEmpty()) return out;
  QRectF target(QPointF(0, 0), QSizeF(size));
  if (preserveAspect_) {
    // A 100 x 50 image in a 60 x 60 item becomes 60 x 30, placed 15 down.
    const QSizeF fitted = natural.scaled(QSizeF(size), Qt::KeepAspectRatio);
    target =
        QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
               fitted);
  }
  if (isSvg) {
    svg.render(&p, target);
  } else {
    p.drawImage(target, raster);
  }
  // The painter must finish before the pixels are rewritten directly.
  p.end();
  if (color_ != QColor(Qt::white)) {
    // Multiply by the colour: the premultiplied pixel times (r, g, b, a).
    const float r = color_.redF(), g = color_.greenF(), b = color_.blueF(), a = color_.alphaF();
    // Premultiplied channels need the tint's alpha as well: red 200 with r 0.5 and a 0.5 becomes
    // 50.
    for (int y = 0; y < out.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) {
        const QRgb px = line[x];
        line[x] = qRgba(int(qRed(px) * r * a + 0.5f), int(qGreen(px) * g * a + 0.5f),
                        int(qBlue(px) * b * a + 0.5f), int(qAlpha(px) * a + 0.5f));
      }
    }
  }
  return out;
}

void SpriteImage::paint(QPainter* painter) {
  const QSize size(qCeil(width()), qCeil(height()));
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
  // Rendered in device pixels, then tagged with the ratio so that it draws at logical size: width
  // 10.2 rounds up to 11, or 22 pixels at ratio 2.
  QImage image = Render(size * dpr);
  image.setDevicePixelRatio(dpr);
  painter->drawImage(QPointF(0, 0), image);
}

}  // namespace Orvanta::UI
