/*
 * Ties a view's root item to its page: the configuration is a child object of the view, so Find
 * looks among the view's children and View returns the parent.
 */
#include "ui/nav/panel_configuration.h"

namespace Orvanta::UI {

PanelConfiguration::PanelConfiguration(QObject* parent) : QObject(parent) {}

void PanelConfiguration::SetPanel(IPanel* panel) {
  if (!panel || panel_) return;
  panel_ = panel;
}

QQuickItem* PanelConfiguration::View() const {
  return qobject_cast<QQuickItem*>(parent());
}

PanelConfiguration* PanelConfiguration::Find(const QQuickItem* view) {
  if (!view) return nullptr;
  // Direct children only, so a page nested deeper in the view is not mistaken for this one's.
  return view->findChild<PanelConfiguration*>(QString(), Qt::FindDirectChildrenOnly);
}

PanelConfiguration* PanelConfiguration::Ensure(QQuickItem* view) {
  if (!view) return nullptr;
  if (auto* found = Find(view)) return found;
  return new PanelConfiguration(view);
}

}  // namespace Orvanta::UI
