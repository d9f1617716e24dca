#pragma once
// The stack of pages shown in one container. Top of stack = the visible page.
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <vector>

#include "ui/nav/i_panel.h"

namespace Orvanta::UI {

class UiContext;

class Navigator : public QObject {
  Q_OBJECT
 public:
  // Builds the root page from the template registered under `rootKey`; an unknown key
  // leaves the navigator empty. `context` defaults to that of `parent`.
  Navigator(const QString& rootKey, QQuickItem* parent, UiContext* context = nullptr);
  ~Navigator() override;

  void Push(IPanel* panel, bool animated);
  // Creates the page registered under `key` and pushes it; false when the key is
  // unknown, pushes are off (Avtive false) or the template carries no page.
  bool PushNamed(const QString& key, RouteInfo param = std::nullopt, bool animated = true);
  // As PushNamed, but the new page becomes the only one (shown without animation).
  bool PushAndReplacedNamed(const QString& key, RouteInfo param = std::nullopt);
  void PushAndReplaced(IPanel* panel);
  // Removes the top page and resumes the one below with `value`. The root page is never
  // popped.
  bool Pop(bool animated = true, ResumeValue value = std::nullopt);
  void Clear();

  IPanel* RootPanel() const { return rootPanel_; }
  IPanel* TopPanel() const { return topPanel_; }
  bool Avtive() const { return avtive_; }
  void SetAvtive(bool value) { avtive_ = value; }
  QQuickItem* Parent() const { return parent_; }
  UiContext* Context() const { return context_; }
  // Bottom first.
  const std::vector<IPanel*>& Stack() const { return panelStack_; }

  // A page destroyed behind the navigator's back leaves the stack without callbacks.
  void Forget(IPanel* panel);

 private:
  IPanel* CreatePanel(const QString& key, const RouteInfo& param);

  std::vector<IPanel*> panelStack_;
  IPanel* rootPanel_ = nullptr;
  IPanel* topPanel_ = nullptr;
  bool avtive_ = true;
  QPointer<QQuickItem> parent_;
  UiContext* context_ = nullptr;
};

}  // namespace Orvanta::UI
