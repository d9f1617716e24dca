#pragma once
// A tool-bar button that switches a model tool: a click flips `selected`, which turns
// the bound tool on or off and restyles the button's icon and label.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <memory>

#include "core/rx/subscription.h"
#include "tools/i_toggleable.h"

namespace Orvanta::Utilities {

class FunctionBinder : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool selected READ Selected WRITE SetSelected NOTIFY selectedChanged)
  Q_PROPERTY(bool buttonEnabled READ Enabled WRITE SetEnabled NOTIFY enabledChanged)

 public:
  static constexpr const char* kSelectedText = "#69D8C6";
  static constexpr const char* kNormalText = "#C9D3E6";  // at alpha 0.5

  explicit FunctionBinder(QQuickItem* parent = nullptr);
  ~FunctionBinder() override;

  bool Selected() const { return selected; }
  void SetSelected(bool v);
  // The button's enabled state (false without a button). Disabling also deselects and
  // greys the label.
  bool Enabled() const;
  void SetEnabled(bool v);
  Q_INVOKABLE void SetVisible(bool v);
  Common::IToggleable* Toggleable() const { return toggleable.get(); }
  // Binding another tool disposes the current one (unless it is disposed already).
  void SetToggleable(std::shared_ptr<Common::IToggleable> tool);
  QQuickItem* Button() const { return button_; }

 signals:
  void selectedChanged();
  void enabledChanged();
  // OnButtonClick.
  void buttonClick(Orvanta::Utilities::FunctionBinder* binder);

 protected:
  void componentComplete() override;

 private:
  void Restyle();

  bool selected = false;
  std::shared_ptr<Common::IToggleable> toggleable;
  QPointer<QQuickItem> button_;
  Rx::Subscription clicks_;
};

}  // namespace Orvanta::Utilities
