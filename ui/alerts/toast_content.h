#pragma once
// The root component of "Prefab/Toast": it covers its container and hangs the toast box
// 20 units below the navigation bar.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace Orvanta::UI {

class ToastContent : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* toastIcon READ ToastIcon WRITE SetToastIcon NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* toastTitle READ ToastTitle WRITE SetToastTitle NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* content READ Content WRITE SetContent NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader_ NOTIFY partsChanged)

 public:
  static constexpr const char* kBoxColor = "#37455C";
  static constexpr double kCornerArea = 16;
  explicit ToastContent(QQuickItem* parent = nullptr);

  QQuickItem* ToastIcon() const { return toastIcon_; }
  void SetToastIcon(QQuickItem* item);
  QQuickItem* ToastTitle() const { return toastTitle_; }
  void SetToastTitle(QQuickItem* item);
  QQuickItem* Content() const { return content_; }
  void SetContent(QQuickItem* item);

  // Styles and places the box; run once the toast is in its container.
  void Start();
  // The box's distance from the container's top: 20 units below the navigation bar.
  static double TopOffset();

 signals:
  void partsChanged();

 private:
  QPointer<QQuickItem> toastIcon_, toastTitle_, content_;
  QString clipShader_ = QStringLiteral("Shaders/round_rect");
};

}  // namespace Orvanta::UI
