#pragma once
// The privacy-policy update dialog ("Prefab/PolicyUpdate"): agree, disagree, and a link
// to the policy in its text.
#include <QPointer>
#include <QQuickItem>
#include <functional>

namespace Orvanta::Utilities {

class PolicyUpdate : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QQuickItem* agreeBtn MEMBER agreeBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* unAgreeBtn MEMBER unAgreeBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* policyInteractableText MEMBER policyInteractableText NOTIFY partsChanged)

 public:
  explicit PolicyUpdate(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  QQuickItem* AgreeBtn() const { return agreeBtn; }
  QQuickItem* UnAgreeBtn() const { return unAgreeBtn; }
  QQuickItem* PolicyInteractableText() const { return policyInteractableText; }

  QPointer<QQuickItem> agreeBtn, unAgreeBtn, policyInteractableText;

 signals:
  void partsChanged();
};

// Shows the dialog in `Paraent`. Agree destroys it and runs `comfirmAction`; disagree
// only destroys it; the policy link opens the remembered policy address, or fetches it
// (messages in `Paraent`), and leaves the dialog open. Returns the dialog's root.
QQuickItem* CreatePolicyUpadteAlert(QQuickItem* Paraent, std::function<void()> comfirmAction);

}  // namespace Orvanta::Utilities
