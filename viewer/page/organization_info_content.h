/*
 * Exposes one OpenAreaState to QML as ready-made values: texts and an icon path are derived on
 * read, so only the state itself has to be kept in step. Show replaces that state, and the
 * invokables go out through the list set by Bind.
 */
#pragma once
// The edit area of the tissue list (template "Prefab/OriganizationEditContent"): palette
// button, opacity steps and slider with its percentage, hide and hide-others. It shows
// the list's open tissue and forwards every action to the list.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "viewer/tissue_list_model.h"

namespace Orvanta::Panel::Component {

// Only declared here, because organization_list.h includes this header.
class OrganizationList;

class OrganizationInfoContent : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double slider READ Slider NOTIFY changed)
  Q_PROPERTY(QString progressTitle READ ProgressTitle NOTIFY changed)
  Q_PROPERTY(QString hiddenSelfIcon READ HiddenSelfIcon NOTIFY changed)
  Q_PROPERTY(QString hiddenSelfTitle READ HiddenSelfTitle NOTIFY changed)
  Q_PROPERTY(QString hidenOtherTitle READ HidenOtherTitle NOTIFY changed)
  Q_PROPERTY(bool plusInteractable READ PlusInteractable NOTIFY changed)
  Q_PROPERTY(bool minusInteractable READ MinusInteractable NOTIFY changed)
  Q_PROPERTY(QString clipShader READ ClipShader WRITE SetClipShader NOTIFY clipShaderChanged)

 public:
  explicit OrganizationInfoContent(QObject* parent = nullptr) : QObject(parent) {}

  double Slider() const { return state_.slider; }
  QString ProgressTitle() const;
  // Icon and title name what the tap will do, not the present state: a shown tissue offers hide.
  QString HiddenSelfIcon() const { return state_.shown ? "Sprite/hide" : "Sprite/show"; }
  QString HiddenSelfTitle() const { return state_.shown ? "隐藏" : "显示"; }
  QString HidenOtherTitle() const { return state_.hiddenOther ? "显示其他" : "隐藏其他"; }
  bool PlusInteractable() const { return state_.plusInteractable; }
  bool MinusInteractable() const { return state_.minusInteractable; }
  QString ClipShader() const { return clipShader_; }
  void SetClipShader(const QString& shader);

  void Bind(OrganizationList* list) { list_ = list; }
  void Show(const OpenAreaState& state);

  // --- from the template ---
  Q_INVOKABLE void palletTap();
  Q_INVOKABLE void subtractTap();
  Q_INVOKABLE void plusTap();
  Q_INVOKABLE void sliderMoved(double value);
  Q_INVOKABLE void hideSelfTap();
  Q_INVOKABLE void hideOtherTap();

 signals:
  // Shared by the seven properties computed from state_, so one emit refreshes them all.
  void changed();
  void clipShaderChanged();

 private:
  // Not owned; becomes null when the list is destroyed, after which the actions do nothing.
  QPointer<OrganizationList> list_;
  OpenAreaState state_;
  QString clipShader_;
};

}  // namespace Orvanta::Panel::Component
