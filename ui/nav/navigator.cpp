/*
 * Builds page views from registered template paths and keeps the pages in a stack of raw pointers.
 * The named calls go through CreatePanel, which finds the page by way of the view's
 * PanelConfiguration, and touch the stack only if it returns one. Push and Pop then drive the page
 * callbacks and keep topPanel_ in step with the stack, while rootPanel_ marks the page that Pop
 * refuses to remove.
 */
#include "ui/nav/navigator.h"

#include <algorithm>

#include "core/log/log.h"
#include "ui/nav/panel_configuration.h"
#include "ui/nav/route_manager.h"
#include "ui/nav/ui_context.h"

namespace Orvanta::UI {

Navigator::Navigator(const QString& rootKey, QQuickItem* parent, UiContext* context)
    : parent_(parent), context_(context ? context : UiContext::Of(parent)) {
  QString path;
  if (!Utilities::RouteManager::Shared().TryGet(rootKey, path)) return;
  if (!context_) {
    Log::Error("view set-up: navigator without a UI context");
    return;
  }
  QQuickItem* view = context_->Instantiate(path, parent_);
  if (!view) return;
  view->setObjectName(rootKey);
  PanelConfiguration* config = PanelConfiguration::Find(view);
  // The page registers with the configuration while its view is being created, so an empty slot
  // here means that the template has none. No page owns the view then, so it is deleted on the
  // spot.
  if (!config || !config->Panel()) {
    Log::Error(("view set-up: template " + path + " carries no page").toStdString());
    delete view;
    return;
  }
  rootPanel_ = config->Panel();
  Push(rootPanel_, false);
}

Navigator::~Navigator() {
  for (IPanel* panel : panelStack_) {
    // A page that has since been given to another navigator keeps that one.
    if (panel->navigator() == this) panel->setNavigator(nullptr);
  }
}

IPanel* Navigator::CreatePanel(const QString& key, const RouteInfo& param) {
  QString path;
  if (!Utilities::RouteManager::Shared().TryGet(key, path)) {
    // A page of a later build: the tap does nothing and the current page stays usable.
    Log::Debug(("route not registered: " + key).toStdString());
    return nullptr;
  }
  // Checked before Instantiate, so a refused push creates no view.
  if (!avtive_) return nullptr;
  if (!context_) {
    Log::Error("view set-up: navigator without a UI context");
    return nullptr;
  }
  QQuickItem* view = context_->Instantiate(path, parent_);
  if (!view) return nullptr;
  view->setObjectName(key);
  PanelConfiguration* config = PanelConfiguration::Find(view);
  if (!config || !config->Panel()) {
    Log::Error(("view set-up: template " + path + " carries no page").toStdString());
    delete view;
    return nullptr;
  }
  IPanel* panel = config->Panel();
  // Set before the page is pushed, so that OnStart can already read the parameters.
  panel->SetInfo(param);
  return panel;
}

bool Navigator::PushNamed(const QString& key, RouteInfo param, bool animated) {
  IPanel* panel = CreatePanel(key, param);
  if (!panel) return false;
  Push(panel, animated);
  return true;
}

bool Navigator::PushAndReplacedNamed(const QString& key, RouteInfo param) {
  IPanel* panel = CreatePanel(key, param);
  if (!panel) return false;
  PushAndReplaced(panel);
  return true;
}

// The covered page is paused before the new one starts. The edge gesture is on only for a page
// with another below it: pushing A and then B onto an empty stack gives A false and B true.
void Navigator::Push(IPanel* panel, bool animated) {
  if (!panel) return;
  panel->setNavigator(this);
  if (topPanel_) {
    panel->SetEdgeGesture(true);
    topPanel_->OnPause();
  } else {
    panel->SetEdgeGesture(false);
  }
  panelStack_.push_back(panel);
  panel->OnStart(animated);
  topPanel_ = panel;
}

// With A, B, C on the stack, C gets OnDeinit, B becomes the top and B alone gets OnResume with the
// value. When only the root is left nothing changes and the result is false.
bool Navigator::Pop(bool animated, ResumeValue value) {
  if (!rootPanel_ || !topPanel_ || topPanel_ == rootPanel_ || panelStack_.empty()) return false;
  IPanel* removed = panelStack_.back();
  panelStack_.pop_back();
  removed->OnDeinit(animated);
  removed->setNavigator(nullptr);
  topPanel_ = panelStack_.empty() ? nullptr : panelStack_.back();
  if (topPanel_) topPanel_->OnResume(value);
  return true;
}

void Navigator::Clear() {
  // The stack is emptied before the callbacks run, so a page that calls Forget from OnDeinit
  // cannot alter the list being walked. Pages go top first.
  auto pages = std::move(panelStack_);
  panelStack_.clear();
  rootPanel_ = nullptr;
  topPanel_ = nullptr;
  for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
    (*it)->setNavigator(nullptr);
    (*it)->OnDeinit(true);
  }
}

void Navigator::PushAndReplaced(IPanel* panel) {
  // Clearing first leaves topPanel_ null, so Push treats the page as the bottom one: nothing is
  // paused and its edge gesture is off. Push does not set rootPanel_, hence the assignment.
  Clear();
  rootPanel_ = panel;
  Push(panel, false);
}

void Navigator::Forget(IPanel* panel) {
  std::erase(panelStack_, panel);
  if (rootPanel_ == panel) rootPanel_ = nullptr;
  if (topPanel_ == panel) topPanel_ = panelStack_.empty() ? nullptr : panelStack_.back();
}

}  // namespace Orvanta::UI
