#pragma once
// A background drawn by the rounded-rectangle shader. Its material (a ShaderEffect
// child) is built from `shader`; each property writes the matching shader input
// ("_Width", "_Height", "_Radius", "_Color", "_LineWidth", "_LineColor").
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>

namespace Orvanta::Utilities {

class RoundRectGraphic : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString shader READ Shader WRITE SetShader NOTIFY shaderChanged)
  Q_PROPERTY(double cornerArea READ CornerArea WRITE SetCornerArea NOTIFY cornerAreaChanged)
  Q_PROPERTY(double lineWidth READ LineWidth WRITE SetLineWidth NOTIFY lineWidthChanged)
  Q_PROPERTY(QColor lineColor READ LineColor WRITE SetLineColor NOTIFY lineColorChanged)
  Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY colorChanged)
  Q_PROPERTY(QQuickItem* material READ Material NOTIFY materialChanged)

 public:
  static constexpr const char* kDefaultShader = "Shaders/round_rect";

  explicit RoundRectGraphic(QQuickItem* parent = nullptr);
  ~RoundRectGraphic() override;

  QString Shader() const { return shader_; }
  // Builds a new material from the shader; none when it is missing or the renderer
  // cannot run shaders (then a plain rounded rectangle stands in).
  void SetShader(const QString& shader);
  double CornerArea() const { return cornerArea_; }
  void SetCornerArea(double value);
  double LineWidth() const { return lineWidth_; }
  void SetLineWidth(double value);
  QColor LineColor() const { return lineColor_; }
  void SetLineColor(const QColor& value);
  QColor Color() const { return color_; }
  void SetColor(const QColor& value);

  // The shader's material, or the stand-in; null before the graphic is set up.
  QQuickItem* Material() const { return material_; }
  bool HasShaderMaterial() const { return material_ && usesShader_; }
  // What the graphic last wrote for a shader input.
  QVariant ShaderValue(const char* name) const;
  // Whether the current renderer runs shaders (false for the software renderer).
  static bool ShadersSupported();

 signals:
  void shaderChanged();
  void cornerAreaChanged();
  void lineWidthChanged();
  void lineColorChanged();
  void colorChanged();
  void materialChanged();

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void Write(const char* name, const QVariant& value);
  void WriteAll();

 private:
  void BuildMaterial();

  QString shader_ = QString::fromLatin1(kDefaultShader);
  double cornerArea_ = 0;
  double lineWidth_ = 0;
  QColor lineColor_ = QColor::fromRgbF(0, 0, 0, 0);
  QColor color_ = Qt::white;
  QPointer<QQuickItem> material_;
  bool usesShader_ = false;
  bool built_ = false;
};

}  // namespace Orvanta::Utilities
