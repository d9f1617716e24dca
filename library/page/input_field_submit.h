#pragma once
// Sits on a text field and turns the Enter key into a submit: with a listener on
// OnSubmit, Enter ends editing and hands over the field's text instead of being typed;
// without one the key goes to the field.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <functional>

namespace Orvanta::Panel::Component {

class InputFieldSubmit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* inputField READ InputField WRITE SetInputField NOTIFY inputFieldChanged)
 public:
  using QObject::QObject;

  QQuickItem* InputField() const { return inputField_; }
  void SetInputField(QQuickItem* field);

  std::function<void(const QString&)> onSubmit;

 signals:
  void inputFieldChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QQuickItem> inputField_;
};

}  // namespace Orvanta::Panel::Component
