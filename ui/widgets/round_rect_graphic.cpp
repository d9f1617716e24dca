/*
 * Keeps a background child item in step with this item's size, colours and line settings. The
 * properties are stored here and copied to the child as named inputs, so they can be set before
 * the child exists. BuildMaterial picks the shader template or the plain fallback, and WriteAll
 * then brings the new child up to date. Later setters and size changes write just the inputs they
 * affect.
 */
#include "ui/widgets/round_rect_graphic.h"

#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "ui/nav/ui_context.h"

namespace Orvanta::Utilities {

RoundRectGraphic::RoundRectGraphic(QQuickItem* parent) : QQuickItem(parent) {}

RoundRectGraphic::~RoundRectGraphic() {
  // The guarded pointer is null if the child was already destroyed, which prevents a second
  // delete.
  if (material_) delete material_.data();
}

bool RoundRectGraphic::ShadersSupported() {
  return QQuickWindow::sceneGraphBackend() != QStringLiteral("software") &&
         QSGRendererInterface::isApiRhiBased(QQuickWindow::graphicsApi());
}

void RoundRectGraphic::componentComplete() {
  QQuickItem::componentComplete();
  // built_ means that a build was attempted, not that a material exists.
  if (!built_) BuildMaterial();
}

void RoundRectGraphic::SetShader(const QString& shader) {
  // Setting the default name again still goes on until a first build has been tried.
  if (shader == shader_ && built_) return;
  shader_ = shader;
  emit shaderChanged();
  // During QML set-up the name is only stored, so componentComplete builds once with the final
  // value.
  if (isComponentComplete() || built_) BuildMaterial();
}

void RoundRectGraphic::BuildMaterial() {
  built_ = true;
  if (material_) delete material_.data();
  material_ = nullptr;
  UI::UiContext* context = UI::UiContext::Of(this);
  // The parent is the second place to look for a context when this item yields none.
  if (!context) context = UI::UiContext::Of(parentItem());
  if (!context) return;
  // The default shader gives ":/Orvanta/Shaders/round_rect.frag.qsb"; the "qrc" prefix added below
  // turns this path into a URL.
  const QString file = QStringLiteral(":/Orvanta/") + shader_ + QStringLiteral(".frag.qsb");
  usesShader_ = !shader_.isEmpty() && QFile::exists(file) && ShadersSupported();
  material_ = context->Instantiate(
      usesShader_ ? QStringLiteral("UI/RoundRectMaterial") : QStringLiteral("UI/RoundRectFallback"),
      this);
  if (!material_) return;
  // A negative z draws the material behind this item's other content.
  material_->setZ(-1);
  if (usesShader_) material_->setProperty("fragmentShader", QUrl(QStringLiteral("qrc") + file));
  // The inputs are filled before the signal, so its listeners find a complete material.
  WriteAll();
  emit materialChanged();
}

void RoundRectGraphic::Write(const char* name, const QVariant& value) {
  // Without a material the write is dropped; the setters have already stored the value for
  // WriteAll.
  if (material_) material_->setProperty(name, value);
}

QVariant RoundRectGraphic::ShaderValue(const char* name) const {
  return material_ ? material_->property(name) : QVariant();
}

void RoundRectGraphic::WriteAll() {
  if (!material_) return;
  material_->setSize(size());
  Write("_Width", width());
  Write("_Height", height());
  Write("_Radius", cornerArea_);
  Write("_Color", color_);
  Write("_LineWidth", lineWidth_);
  Write("_LineColor", lineColor_);
}

void RoundRectGraphic::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // A size set before the build is not lost, as WriteAll reads the current one.
  if (!material_) return;
  material_->setSize(newGeometry.size());
  Write("_Width", newGeometry.width());
  Write("_Height", newGeometry.height());
}

void RoundRectGraphic::SetCornerArea(double value) {
  // The early return avoids needless writes and stops binding loops through the change signal.
  if (value == cornerArea_) return;
  cornerArea_ = value;
  Write("_Radius", value);
  emit cornerAreaChanged();
}

void RoundRectGraphic::SetLineWidth(double value) {
  if (value == lineWidth_) return;
  lineWidth_ = value;
  Write("_LineWidth", value);
  emit lineWidthChanged();
}

void RoundRectGraphic::SetLineColor(const QColor& value) {
  if (value == lineColor_) return;
  lineColor_ = value;
  Write("_LineColor", value);
  emit lineColorChanged();
}

void RoundRectGraphic::SetColor(const QColor& value) {
  if (value == color_) return;
  color_ = value;
  Write("_Color", value);
  emit colorChanged();
}

}  // namespace Orvanta::Utilities
