#pragma once
// Streams from Qt signals, so that view controls feed the reactive code: a button's
// clicked() becomes an Observable<Unit>.
#include <QObject>
#include <QPointer>

#include "core/rx/observable.h"

namespace Orvanta::UI {

// One Unit per emission of the argument-less `signal` ("clicked()") of `sender`. Never
// completes; a sender destroyed ends nothing but emits no more. An unknown signal gives
// a stream that never emits (and an error line).
Rx::Observable<Rx::Unit> FromSignal(QObject* sender, const char* signal);

// The clicks of the first button inside `item` (see view_query.h); a stream that never
// emits without one.
Rx::Observable<Rx::Unit> Clicks(QObject* button);

namespace detail {
class SignalRelay : public QObject {
  Q_OBJECT
 public:
  explicit SignalRelay(std::function<void()> fire) : fire_(std::move(fire)) {}
 public slots:
  void Fire() {
    if (auto fire = fire_) fire();
  }
  // Inert from now on; deleted by the event loop.
  void Retire() {
    fire_ = nullptr;
    deleteLater();
  }

 private:
  std::function<void()> fire_;
};
}  // namespace detail

}  // namespace Orvanta::UI
