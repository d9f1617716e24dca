#pragma once
// The privacy-policy update dialog ("Prefab/PolicyUpdate"): agree, disagree, and a link
// to the policy in its text.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <functional>

namespace Orvanta::Utilities {

class PolicyUpdate : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* agreeBtn MEMBER agreeBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* unAgreeBtn MEMBER unAgreeBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* policyInteractableText MEMBER policyInteractableText NOTIFY partsChanged)
  // No policy was agreed to before (the very first start): the dialog asks the user to
  // read the policy instead of saying it was updated.
  Q_PROPERTY(bool firstRead READ FirstRead NOTIFY firstReadChanged)

 public:
  explicit PolicyUpdate(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  QQuickItem* AgreeBtn() const { return agreeBtn; }
  QQuickItem* UnAgreeBtn() const { return unAgreeBtn; }
  QQuickItem* PolicyInteractableText() const { return policyInteractableText; }
  bool FirstRead() const { return firstRead_; }
  void SetFirstRead(bool first) {
    if (first == firstRead_) return;
    firstRead_ = first;
    emit firstReadChanged();
  }

  QPointer<QQuickItem> agreeBtn, unAgreeBtn, policyInteractableText;

 signals:
  void partsChanged();
  void firstReadChanged();

 private:
  bool firstRead_ = false;
};

// Shows the dialog in `Paraent`. Agree destroys it and runs `comfirmAction`; disagree
// only destroys it; the policy link opens the remembered policy address, or fetches it
// (messages in `Paraent`), and leaves the dialog open. Returns the dialog's root.
// `firstRead`: no version was agreed to before.
QQuickItem* CreatePolicyUpadteAlert(QQuickItem* Paraent, std::function<void()> comfirmAction,
                                    bool firstRead = false);

}  // namespace Orvanta::Utilities
