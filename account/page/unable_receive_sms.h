#pragma once
// The help page for a code that did not arrive (route key "UnableReceiveSMS", template
// "Prefab/UnableReceiveSMS"); its text is all in the template.
#include "ui/nav/base_panel.h"

namespace Orvanta::Panel {

class UnableReceiveSMS : public BasePanel {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit UnableReceiveSMS(QObject* parent = nullptr) : BasePanel(parent) {}
  void OnStart(bool animated) override;
  Q_INVOKABLE void PopBack();
};

}  // namespace Orvanta::Panel
