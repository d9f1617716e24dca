#pragma once
// The suggestion page (route key "FeedBack", template "Prefab/FeedBack"): a free text
// sent to the service.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "core/rx/subscription.h"
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class FeedBack : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* submitBtn MEMBER SubmitBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* feedBackTextField MEMBER FeedBackTextField NOTIFY partsChanged)
  Q_PROPERTY(QString clipShader MEMBER clipShader NOTIFY partsChanged)
  Q_PROPERTY(int textBytes READ TextBytes NOTIFY textBytesChanged)
  Q_PROPERTY(int maxBytes READ MaxBytes CONSTANT)

 public:
  static constexpr const char* Title = "建议与反馈";
  // What the service stores of one suggestion (UTF-8 bytes); longer input is cut at a
  // character boundary as it is typed, so nothing typed is refused only on sending.
  static constexpr int kMaxBytes = 4000;

  explicit FeedBack(QObject* parent = nullptr);
  ~FeedBack() override;

  void OnStart(bool animated) override;
  void OnDeinit(bool animated) override;

  int TextBytes() const { return textBytes_; }
  int MaxBytes() const { return kMaxBytes; }
  void Submit();

  QPointer<QQuickItem> SubmitBtn, FeedBackTextField;
  QString clipShader = QStringLiteral("Shaders/round_rect");

 signals:
  void partsChanged();
  void textBytesChanged();

 private:
  void OnEdited();

  int textBytes_ = 0;
  Rx::CompositeSubscription pending_;
};

// `text` cut to at most `maxBytes` UTF-8 bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t maxBytes);

}  // namespace Orvanta::Panel
