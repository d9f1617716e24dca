#pragma once
// The root components of the dialog templates: the two-button alert, the progress
// dialog and the app download-and-share dialog. Each covers its container (input
// behind it is blocked by the template) and styles its parts when it starts.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace Orvanta::UI {

class AlertContent : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* contentBack MEMBER contentBack_ NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* alertTitle READ AlertTitle WRITE SetAlertTitle NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* comfirmBtn READ ComfirmBtn WRITE SetComfirmBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* cancelBtn READ CancelBtn WRITE SetCancelBtn NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader_ NOTIFY partsChanged)

 public:
  explicit AlertContent(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
  QQuickItem* ContentBack() const { return contentBack_; }
  QQuickItem* AlertTitle() const { return alertTitle_; }
  void SetAlertTitle(QQuickItem* i) {
    alertTitle_ = i;
    emit partsChanged();
  }
  QQuickItem* ComfirmBtn() const { return comfirmBtn_; }
  void SetComfirmBtn(QQuickItem* i) {
    comfirmBtn_ = i;
    emit partsChanged();
  }
  QQuickItem* CancelBtn() const { return cancelBtn_; }
  void SetCancelBtn(QQuickItem* i) {
    cancelBtn_ = i;
    emit partsChanged();
  }
  // Box 520 x 320 units x DeviceScale, centred; rounded box and buttons.
  void Start();

 signals:
  void partsChanged();

 private:
  QPointer<QQuickItem> contentBack_, alertTitle_, comfirmBtn_, cancelBtn_;
  QString clipShader_ = QStringLiteral("Shaders/round_rect");
};

class ProgressAlertContent : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* contentObject MEMBER contentObject_ NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* cancelObject MEMBER cancelObject_ NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* progressBack MEMBER progressBack_ NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* progressValue MEMBER progressValue_ NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader_ NOTIFY partsChanged)

 public:
  explicit ProgressAlertContent(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
  QQuickItem* ContentObject() const { return contentObject_; }
  QQuickItem* CancelObject() const { return cancelObject_; }
  QQuickItem* ProgressBack() const { return progressBack_; }
  QQuickItem* ProgressValue() const { return progressValue_; }
  // Box 520 x 330 units x DeviceScale, centred; rounded box, button, track and fill.
  void Start();
  // For the caller: the fill covers `share` (0..1) of the track.
  Q_INVOKABLE void SetProgress(double share);

 signals:
  void partsChanged();

 private:
  QPointer<QQuickItem> contentObject_, cancelObject_, progressBack_, progressValue_;
  QString clipShader_ = QStringLiteral("Shaders/round_rect");
};

}  // namespace Orvanta::UI

namespace Orvanta::Utilities {

class DownLoadShare : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* downLoadBtn MEMBER downLoadBtn_ NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* closeBtn MEMBER closeBtn_ NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* shareImg MEMBER shareImg_ NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* imgBack MEMBER imgBack_ NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader_ NOTIFY partsChanged)

 public:
  explicit DownLoadShare(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
  QQuickItem* DownLoadBtn() const { return downLoadBtn_; }
  QQuickItem* CloseBtn() const { return closeBtn_; }
  QQuickItem* ShareImg() const { return shareImg_; }
  QQuickItem* ImgBack() const { return imgBack_; }
  // Rounded background "#2B313A" and download button "#04856F".
  void Start();

 signals:
  void partsChanged();

 private:
  QPointer<QQuickItem> downLoadBtn_, closeBtn_, shareImg_, imgBack_;
  QString clipShader_ = QStringLiteral("Shaders/round_rect");
};

}  // namespace Orvanta::Utilities
