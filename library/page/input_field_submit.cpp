/*
 * Watches one text field through an event filter, which moves along when the field is replaced.
 */
#include "library/page/input_field_submit.h"

#include <QKeyEvent>

namespace Orvanta::Panel::Component {

void InputFieldSubmit::SetInputField(QQuickItem* field) {
  if (inputField_ == field) return;
  if (inputField_) inputField_->removeEventFilter(this);
  inputField_ = field;
  if (inputField_) inputField_->installEventFilter(this);
  emit inputFieldChanged();
}

bool InputFieldSubmit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != inputField_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Key_Return is the main key, Key_Enter the keypad's.
  if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !onSubmit) return false;
  // Text is taken before the focus changes, and the listener runs last, when editing has ended.
  const QString text = inputField_->property("text").toString();
  inputField_->setFocus(false);
  onSubmit(text);
  return true;
}

}  // namespace Orvanta::Panel::Component
