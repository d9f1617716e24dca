#pragma once
// Sits on the root item of every page view and names the page that controls it. The
// first page to register keeps the slot.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItem>

#include "ui/nav/i_panel.h"

namespace Orvanta::UI {

class PanelConfiguration : public QObject {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit PanelConfiguration(QObject* parent = nullptr);

  IPanel* Panel() const { return panel_; }
  // Ignores null, and every value once a page is set.
  void SetPanel(IPanel* panel);

  // The page view this configuration sits on.
  QQuickItem* View() const;

  // The configuration directly on `view`, or null.
  static PanelConfiguration* Find(const QQuickItem* view);
  // The configuration on `view`, added when missing.
  static PanelConfiguration* Ensure(QQuickItem* view);

 private:
  IPanel* panel_ = nullptr;
};

}  // namespace Orvanta::UI
