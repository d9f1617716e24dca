#pragma once
// Window-wide touch events for the page gestures (edge swipe, taps outside inputs):
// finger-down, finger-up and tap events and the fingers currently down, in scene
// coordinates (logical window pixels). Fed by a window's touch and mouse events, or by
// hand in tests. It only observes: events still reach the items.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <vector>

#include "core/signal/signal.h"

namespace Orvanta::UI {

struct Finger {
  int id = 0;
  QPointF position;
  QPointF previous;
  QPointF start;
};

class TouchInput : public QObject {
  Q_OBJECT
 public:
  TouchInput();
  ~TouchInput() override;

  Rx::Subscription OnFingerDown(std::function<void(const Finger&)> handler);
  Rx::Subscription OnFingerUp(std::function<void(const Finger&)> handler);
  Rx::Subscription OnTap(std::function<void(const Finger&)> handler);

  // In the order they went down.
  const std::vector<Finger>& Fingers() const { return fingers_; }
  // Width of the screen (the window) in scene pixels.
  double ScreenWidth() const { return screenWidth_; }
  void SetScreenWidth(double width) { screenWidth_ = width; }

  // Observe this window (one at a time); its width becomes the screen width.
  void Attach(QQuickWindow* window);

  // Feeding by hand (also what the window filter does).
  void Down(int id, QPointF position);
  void Move(int id, QPointF position);
  void Up(int id, QPointF position);

  // A release within this distance of its press is a tap.
  static constexpr double kTapSlop = 20;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<Finger> fingers_;
  double screenWidth_ = 0;
  // A QWindow: events reach the filter while the window is destroyed, past its QQuickWindow part.
  QPointer<QWindow> window_;
  QMetaObject::Connection widthConnection_;
  Signal<const Finger&> down_, up_, tap_;
};

}  // namespace Orvanta::UI
