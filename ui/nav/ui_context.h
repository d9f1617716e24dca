#pragma once
// What the UI framework needs from its surroundings, handed to it once instead of
// reached through globals: the QML engine that instantiates templates, the scheduler
// (every timer and tween), the screen, the back key and the window's touches. The app
// creates one; tests create their own with a VirtualScheduler and fakes.
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "core/rx/scheduler.h"
#include "core/rx/subscription.h"
#include "core/signal/signal.h"
#include "platform/back_key.h"
#include "platform/screen.h"
#include "ui/nav/touch_input.h"

namespace Orvanta::UI {

class UiContext {
 public:
  // `screen` and `backKey` may be null (no safe area, no back key). The context is
  // registered with `engine`: every object the engine creates finds it (Of()).
  UiContext(QQmlEngine& engine, Rx::Scheduler& scheduler, Platform::Screen* screen = nullptr,
            Platform::BackKey* backKey = nullptr);
  ~UiContext();
  UiContext(const UiContext&) = delete;
  UiContext& operator=(const UiContext&) = delete;

  QQmlEngine& Engine() const { return engine_; }
  Rx::Scheduler& Scheduler() const { return scheduler_; }
  Platform::Screen* Screen() const { return screen_; }
  TouchInput& Touch() { return touch_; }

  // The context of an object: set on it or an ancestor (AttachTo), else that of the
  // engine that created it; null when there is none.
  static UiContext* Of(const QObject* object);
  // Makes `object` and everything below it find this context.
  void AttachTo(QObject* object);

  // Instantiates the template at `path` ("Prefab/Toast") or `component` under `parent`
  // (visual parent and owner). Null on any error, which goes to the error log.
  QQuickItem* Instantiate(const QString& path, QQuickItem* parent);
  QQuickItem* Instantiate(QQmlComponent* component, QQuickItem* parent);
  // The compiled template at `path`, cached.
  QQmlComponent* Component(const QString& path);

  // Back key: on each press, every registration whose `eligible()` holds at the moment
  // of the press gets `handle()`; eligibility is taken before any handler runs, so a page
  // uncovered by a handler does not get the same press.
  Rx::Subscription OnBackKey(std::function<bool()> eligible, std::function<void()> handle);

  // The process-wide set of the toast and alert utilities (never cleared).
  Rx::CompositeSubscription& UtilityDisposables() { return utilities_; }

 private:
  void OnBackPressed();

  QQmlEngine& engine_;
  Rx::Scheduler& scheduler_;
  Platform::Screen* screen_;
  TouchInput touch_;
  Rx::Subscription backKeySubscription_;
  Signal<std::vector<std::function<void()>>*> backEntries_;
  std::map<QString, QQmlComponent*> components_;
  Rx::CompositeSubscription utilities_;
};

}  // namespace Orvanta::UI
