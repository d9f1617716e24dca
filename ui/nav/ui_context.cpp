/*
 * Builds items from QML templates and lets an object find the context it belongs to. A template
 * path goes through the component cache, then through creation in two halves with the parent set
 * in between. Lookup tries a property on the object or its ancestors first, then a static
 * engine-to-context map that the constructor fills and the destructor tidies. Back presses go
 * through a signal that collects handlers before they run.
 */
#include "ui/nav/ui_context.h"

#include <QQmlContext>
#include <map>
#include <string>

#include "core/log/log.h"
#include "ui/nav/template_path.h"

namespace Orvanta::UI {
namespace {

constexpr const char* kProperty = "_orvantaUiContext";

std::map<const QQmlEngine*, UiContext*>& Registry() {
  static std::map<const QQmlEngine*, UiContext*> registry;
  return registry;
}

void LogErrors(const QString& what, const QList<QQmlError>& errors) {
  for (const auto& e : errors)
    Log::Error(("view set-up: " + what + ": " + e.toString()).toStdString());
}

}  // namespace

UiContext::UiContext(QQmlEngine& engine, Rx::Scheduler& scheduler, Platform::Screen* screen,
                     Platform::BackKey* backKey)
    : engine_(engine), scheduler_(scheduler), screen_(screen) {
  // A later context on the same engine takes this entry over; the destructor checks for that
  // before erasing.
  Registry()[&engine] = this;
  // The QML modules' qmldir files sit at qrc:/Orvanta/<Name>/ (orvanta_qml_module).
  engine.addImportPath(QStringLiteral("qrc:/"));
  if (backKey) backKeySubscription_ = backKey->OnBackPressed([this] { OnBackPressed(); });
}

UiContext::~UiContext() {
  // Ended first, so that a back press cannot reach a context whose members are going away.
  backKeySubscription_.Unsubscribe();
  utilities_.Unsubscribe();
  auto it = Registry().find(&engine_);
  if (it != Registry().end() && it->second == this) Registry().erase(it);
  for (auto& [path, component] : components_) delete component;
}

UiContext* UiContext::Of(const QObject* object) {
  for (const QObject* o = object; o;) {
    const QVariant v = o->property(kProperty);
    if (v.isValid()) return static_cast<UiContext*>(v.value<void*>());
    auto* item = qobject_cast<const QQuickItem*>(o);
    // The visual parent comes before the QObject parent, since an item can be shown under a tree
    // that does not own it.
    o = (item && item->parentItem()) ? item->parentItem() : o->parent();
  }
  for (const QObject* o = object; o; o = o->parent()) {
    if (const QQmlEngine* engine = qmlEngine(o)) {
      auto it = Registry().find(engine);
      if (it != Registry().end()) return it->second;
    }
  }
  return nullptr;
}

void UiContext::AttachTo(QObject* object) {
  if (object) object->setProperty(kProperty, QVariant::fromValue<void*>(this));
}

QQmlComponent* UiContext::Component(const QString& path) {
  auto it = components_.find(path);
  if (it != components_.end()) return it->second;
  const QUrl url = TemplateUrl(path);
  if (url.isEmpty()) {
    Log::Error(("view set-up: not a template path: " + path).toStdString());
    return nullptr;
  }
  auto* component = new QQmlComponent(&engine_, url, QQmlComponent::PreferSynchronous);
  // A failed component is deleted and not cached, so the next call loads the template again.
  if (component->isError()) {
    LogErrors(path, component->errors());
    delete component;
    return nullptr;
  }
  components_.emplace(path, component);
  return component;
}

QQuickItem* UiContext::Instantiate(const QString& path, QQuickItem* parent) {
  return Instantiate(Component(path), parent);
}

QQuickItem* UiContext::Instantiate(QQmlComponent* component, QQuickItem* parent) {
  if (!component) return nullptr;
  if (component->isError()) {
    LogErrors(component->url().toString(), component->errors());
    return nullptr;
  }
  // A component declared inside QML carries the context its ids and properties resolve in; one
  // built in C++ from a URL has none and gets the root context.
  QQmlContext* context = component->creationContext();
  if (!context) context = engine_.rootContext();
  QObject* object = component->beginCreate(context);
  if (!object) {
    LogErrors(component->url().toString(), component->errors());
    return nullptr;
  }
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) {
    Log::Error(("view set-up: template root is not an item: " + component->url().toString())
                   .toStdString());
    component->completeCreate();
    delete object;
    return nullptr;
  }
  // Keeps the JavaScript garbage collector from deleting the item once script has seen it.
  QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
  if (parent) {
    // Set before completeCreate(), so that Component.onCompleted handlers already find a parent
    // and, through it, the context.
    item->setParent(parent);
    item->setParentItem(parent);
  } else {
    AttachTo(item);
  }
  component->completeCreate();
  return item;
}

Rx::Subscription UiContext::OnBackKey(std::function<bool()> eligible,
                                      std::function<void()> handle) {
  return backEntries_.Connect([eligible = std::move(eligible), handle = std::move(handle)](
                                  std::vector<std::function<void()>>* chosen) {
    if (eligible()) chosen->push_back(handle);
  });
}

void UiContext::OnBackPressed() {
  std::vector<std::function<void()>> chosen;
  backEntries_.Emit(&chosen);
  // The list holds copies, so a handler may end its own or another registration during this loop;
  // one already chosen still gets its call.
  for (auto& handle : chosen) handle();
}

}  // namespace Orvanta::UI
