/*
 * Turns a Qt signal, named by its signature at run time, into a stream. Nothing is connected until
 * someone subscribes, and each subscription gets a relay object of its own.
 */
#include "ui/nav/signal_stream.h"

#include <QMetaMethod>
#include <string>

#include "core/log/log.h"

namespace Orvanta::UI {

Rx::Observable<Rx::Unit> FromSignal(QObject* sender, const char* signal) {
  QPointer<QObject> weak(sender);
  std::string signature(signal);
  return Rx::Observable<Rx::Unit>([weak, signature](const Rx::Observer<Rx::Unit>& down) {
    QObject* s = weak.data();
    // The sender is held weakly, so subscribing after its destruction gives a silent stream.
    if (!s) return;
    const int index = s->metaObject()->indexOfSignal(signature.c_str());
    if (index < 0) {
      Log::Error("view set-up: no signal " + signature + " on " + s->metaObject()->className());
      return;
    }
    auto* relay = new detail::SignalRelay([down] { down.OnNext(Rx::Unit{}); });
    const QMetaMethod slot =
        relay->metaObject()->method(relay->metaObject()->indexOfSlot("Fire()"));
    QObject::connect(s, s->metaObject()->method(index), relay, slot);
    QPointer<detail::SignalRelay> guard(relay);
    // The relay has no parent, so unsubscribing is what retires it.
    down.Add(Rx::Subscription([guard] {
      if (guard) guard->Retire();
    }));
  });
}

Rx::Observable<Rx::Unit> Clicks(QObject* button) {
  return FromSignal(button, "clicked()");
}

}  // namespace Orvanta::UI
