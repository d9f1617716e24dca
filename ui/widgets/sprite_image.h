#pragma once
// An image of the views: a sprite resource ("Sprite/toast_error", drawn from its SVG at
// the item's size) or a picture set from code (a downloaded image), multiplied by
// `color` (white keeps the picture, alpha 0 hides it).
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

namespace Orvanta::UI {

class SpriteImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString source READ Source WRITE SetSource NOTIFY sourceChanged)
  Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY colorChanged)
  Q_PROPERTY(
      bool preserveAspect READ PreserveAspect WRITE SetPreserveAspect NOTIFY preserveAspectChanged)
  Q_PROPERTY(bool hasPicture READ HasPicture NOTIFY pictureChanged)

 public:
  explicit SpriteImage(QQuickItem* parent = nullptr);

  QString Source() const { return source_; }
  // A sprite path; an unknown one shows nothing and goes to the error log.
  void SetSource(const QString& source);
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  bool PreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool value);
  // Shows `picture` instead of the source (whole picture, or `crop` of it).
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  bool HasPicture() const { return !picture_.isNull() || !file_.isEmpty(); }
  // The resource file the source resolved to (empty when none).
  QString File() const { return file_; }

  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();
  void colorChanged();
  void preserveAspectChanged();
  void pictureChanged();

 private:
  QImage Render(const QSize& size) const;

  QString source_;
  QString file_;
  QImage picture_;
  QColor color_ = Qt::white;
  bool preserveAspect_ = true;
};

}  // namespace Orvanta::UI
