#pragma once
// The palette: 96 colour buttons, 12 per row, made on the first frame with a width. A tap
// shrinks its button (further taps within 250 ms are ignored); 250 ms after the last
// such tap the button springs back and the colour is chosen.
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickItem>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/rx/subject.h"
#include "core/rx/subscription.h"

namespace Orvanta::Panel::Component {

class PalletContent : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList colors READ Colors CONSTANT)
  Q_PROPERTY(int buttonCount READ ButtonCount NOTIFY builtChanged)
  Q_PROPERTY(double cellSize READ CellSize NOTIFY builtChanged)
  Q_PROPERTY(int pressedMask READ PressedMask NOTIFY pressedChanged)

 public:
  static constexpr int kTapWindowMs = 250;

  explicit PalletContent(QQuickItem* parent = nullptr);
  ~PalletContent() override;

  QStringList Colors() const;
  int ButtonCount() const { return buttons_; }
  double CellSize() const { return cellSize_; }
  // Not used as a mask of all 96: the index of the shrunk button + 1, 0 for none.
  int PressedMask() const { return pressed_; }
  Q_INVOKABLE bool isPressed(int index) const { return pressed_ == index + 1; }
  Q_INVOKABLE void tap(int index);

  // The page's callback.
  std::function<void(const QColor&)> ChooseColor;

 signals:
  void builtChanged();
  void pressedChanged();
  void colorChosen(const QColor& color);

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void Build();

  int buttons_ = 0;
  double cellSize_ = 0;
  int pressed_ = 0;
  std::vector<std::unique_ptr<Rx::Subject<int>>> taps_;
  Rx::CompositeSubscription subscriptions_;
};

}  // namespace Orvanta::Panel::Component
