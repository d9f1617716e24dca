#pragma once
// The user manual (route key "Manual", template "Prefab/Manual"): the PDF built from
// account/page/manual/, in the template's viewer. The zoom stays at the first scale the
// viewer picks for the document.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class Manual : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  // The viewer: properties "zoomTarget" (its pending scale), "minimumZoom" and
  // "maximumZoom".
  Q_PROPERTY(QQuickItem* pDFView MEMBER PDFView NOTIFY partsChanged)
 public:
  static constexpr const char* Title = "用户手册";

  explicit Manual(QObject* parent = nullptr) : BasePanel(parent) {}
  void OnStart(bool animated) override;
  Q_INVOKABLE void POPBack();

  // One frame's check: a first scale other than 1 becomes the only one.
  void FixZoom();

  QPointer<QQuickItem> PDFView;

 signals:
  void partsChanged();
};

}  // namespace Orvanta::Panel
