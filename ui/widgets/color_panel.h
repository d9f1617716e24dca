#pragma once
// A panel of colour swatches: its first 16 buttons get the palette's colours.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickItem>
#include <array>
#include <vector>

#include "core/rx/subscription.h"

namespace Orvanta::UI {

class ColorPanel : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
 public:
  static const std::array<QColor, 16>& Colors();
  explicit ColorPanel(QQuickItem* parent = nullptr);
  ~ColorPanel() override;

  std::vector<QQuickItem*> Buttons() const;

 protected:
  void componentComplete() override;

 private:
  QColor last_;
  Rx::CompositeSubscription clicks_;
};

}  // namespace Orvanta::UI
