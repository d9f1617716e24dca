/*
 * Watches one window's mouse and touch events and reduces both to fingers that go down, move and
 * come up. eventFilter translates the events into Down, Move and Up, which keep the list of
 * pressed fingers and emit to the connected handlers. Moves emit nothing; they only update the
 * stored positions.
 */
#include "ui/nav/touch_input.h"

#include <QEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QTouchEvent>
#include <algorithm>

namespace Orvanta::UI {
namespace {
// The left mouse button is tracked as one more finger under this id.
constexpr int kMouseFinger = -1;
}

TouchInput::TouchInput() = default;

TouchInput::~TouchInput() {
  if (window_) window_->removeEventFilter(this);
}

Rx::Subscription TouchInput::OnFingerDown(std::function<void(const Finger&)> handler) {
  return down_.Connect(std::move(handler));
}
Rx::Subscription TouchInput::OnFingerUp(std::function<void(const Finger&)> handler) {
  return up_.Connect(std::move(handler));
}
Rx::Subscription TouchInput::OnTap(std::function<void(const Finger&)> handler) {
  return tap_.Connect(std::move(handler));
}

void TouchInput::Attach(QQuickWindow* window) {
  // Moving to another window detaches from the old one first, and the fingers held there are
  // dropped because their releases will not be seen.
  if (window_) {
    window_->removeEventFilter(this);
    QObject::disconnect(widthConnection_);
  }
  window_ = window;
  fingers_.clear();
  if (!window) return;
  window->installEventFilter(this);
  screenWidth_ = window->width();
  widthConnection_ =
      connect(window, &QWindow::widthChanged, this, [this](int w) { screenWidth_ = w; });
}

void TouchInput::Down(int id, QPointF position) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](auto& f) { return f.id == id; });
  // A second press with the same id replaces the old finger, without an up for it.
  if (it != fingers_.end()) fingers_.erase(it);
  fingers_.push_back(Finger{id, position, position, position});
  // Handlers get a copy, since one of them may change fingers_ while the emission runs.
  const Finger finger = fingers_.back();
  down_.Emit(finger);
}

void TouchInput::Move(int id, QPointF position) {
  for (auto& f : fingers_) {
    if (f.id != id) continue;
    f.previous = f.position;
    f.position = position;
  }
}

void TouchInput::Up(int id, QPointF position) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](auto& f) { return f.id == id; });
  // A release without a known press is ignored, for example when the button went down before
  // Attach.
  if (it == fingers_.end()) return;
  Finger finger = *it;
  finger.previous = finger.position;
  finger.position = position;
  // Removed before emitting, so handlers already find the finger gone from the list.
  fingers_.erase(it);
  up_.Emit(finger);
  // The up comes before the tap. Only the straight line from start to end counts: from (10,10) to
  // (13,14) is 5, however far the finger strayed in between.
  if (QLineF(finger.start, position).length() <= kTapSlop) tap_.Emit(finger);
}

bool TouchInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Touch screens deliver touch events too; their synthesized mouse would count twice.
      if (e->source() != Qt::MouseEventNotSynthesized) break;
      if (event->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton)
        Down(kMouseFinger, e->scenePosition());
      else if (event->type() == QEvent::MouseMove)
        Move(kMouseFinger, e->scenePosition());
      else if (event->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton)
        Up(kMouseFinger, e->scenePosition());
      break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      auto* e = static_cast<QTouchEvent*>(event);
      for (const auto& p : e->points()) {
        switch (p.state()) {
          case QEventPoint::Pressed:
            Down(p.id(), p.scenePosition());
            break;
          case QEventPoint::Updated:
            Move(p.id(), p.scenePosition());
            break;
          case QEventPoint::Released:
            Up(p.id(), p.scenePosition());
            break;
          default:
            break;
        }
      }
      // A cancelled gesture must not leave fingers behind as pressed; this clearing emits neither
      // up nor tap.
      if (event->type() == QEvent::TouchCancel) fingers_.clear();
      break;
    }
    default:
      break;
  }
  // The filter only observes: returning false lets the window handle the event as usual.
  return false;
}

}  // namespace Orvanta::UI
