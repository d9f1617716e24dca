/*
 * Declares the QML items for a panel of prostheses and plan figures: two views that hold display
 * texts, and the panel that owns the tab state and fills them. Callers hand records to the panel's
 * Load methods, which write into the views through their setters; the views then signal and QML
 * bindings read the new texts. The parts come from QML as guarded pointers, so the methods test
 * them before use. Loading data and selecting a tab are separate steps, joined by the two flags at
 * the end of the panel class.
 */
#pragma once
// The prosthesis parameter panel ("Prefab/OrthopedicsInfo"): a prosthesis tab listing
// the study's prostheses and a parameter tab with the hip or knee plan's figures.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <vector>

#include "net/records/prosthesis_info.h"
#include "net/records/tissue_file_info.h"

namespace Orvanta::Panel::Component {

// Holds the hip figures as ready-made strings. The ten properties share one change signal, so
// setting a single figure makes QML read the bindings on the others again too.
class HipParameterInfo : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString HipCupAnteversion MEMBER HipCupAnteversion NOTIFY textsChanged)
  Q_PROPERTY(QString HipCupInclination MEMBER HipCupInclination NOTIFY textsChanged)
  Q_PROPERTY(QString HipCupConverage MEMBER HipCupConverage NOTIFY textsChanged)
  Q_PROPERTY(QString HipCup2CenterDis MEMBER HipCup2CenterDis NOTIFY textsChanged)
  Q_PROPERTY(QString FemurLegLengthDiffBefore MEMBER FemurLegLengthDiffBefore NOTIFY textsChanged)
  Q_PROPERTY(QString FemurLegLengthDiffAfter MEMBER FemurLegLengthDiffAfter NOTIFY textsChanged)
  Q_PROPERTY(QString FemurCombinedEccentricityBefore MEMBER FemurCombinedEccentricityBefore NOTIFY
                 textsChanged)
  Q_PROPERTY(QString FemurCombinedEccentricityAfter MEMBER FemurCombinedEccentricityAfter NOTIFY
                 textsChanged)
  Q_PROPERTY(QString FemurAnteVersionBefore MEMBER FemurAnteVersionBefore NOTIFY textsChanged)
  Q_PROPERTY(QString FemurAnteVersionAfter MEMBER FemurAnteVersionAfter NOTIFY textsChanged)

 public:
  explicit HipParameterInfo(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  // The setters go through Set because a plain C++ assignment to one of these public fields would
  // not send textsChanged, and the labels would keep the old text.
  void SetHipCupAnteversionStr(const QString& s) { Set(HipCupAnteversion, s); }
  void SetHipCupInclinationStr(const QString& s) { Set(HipCupInclination, s); }
  void SetHipCupConverageStr(const QString& s) { Set(HipCupConverage, s); }
  void SetHipCup2CenterDisStr(const QString& s) { Set(HipCup2CenterDis, s); }
  void SetFemurLegLengthDiffBeforeStr(const QString& s) { Set(FemurLegLengthDiffBefore, s); }
  void SetFemurLegLengthDiffAfterStr(const QString& s) { Set(FemurLegLengthDiffAfter, s); }
  void SetFemurCombinedEccentricityBeforeStr(const QString& s) {
    Set(FemurCombinedEccentricityBefore, s);
  }
  void SetFemurCombinedEccentricityAfterStr(const QString& s) {
    Set(FemurCombinedEccentricityAfter, s);
  }
  void SetFemurAnteVersionBeforeStr(const QString& s) { Set(FemurAnteVersionBefore, s); }
  void SetFemurAnteVersionAfterStr(const QString& s) { Set(FemurAnteVersionAfter, s); }

  QString HipCupAnteversion, HipCupInclination, HipCupConverage, HipCup2CenterDis,
      FemurLegLengthDiffBefore, FemurLegLengthDiffAfter, FemurCombinedEccentricityBefore,
      FemurCombinedEccentricityAfter, FemurAnteVersionBefore, FemurAnteVersionAfter;

 signals:
  void textsChanged();

 private:
  // Signals even when the text is unchanged, so filling the view with ten figures sends ten
  // signals.
  void Set(QString& field, const QString& s) {
    field = s;
    emit textsChanged();
  }
};

// Holds the knee figures by number instead of by name. QML sees them as a single list, so a label
// for text 3 reads entry 2 of `texts`.
class KneeParameterInfo : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // Text1 … Text14 in the toolkit's styled-text markup.
  Q_PROPERTY(QStringList texts READ Texts NOTIFY textsChanged)
  Q_PROPERTY(QQuickItem* topContent MEMBER topContent NOTIFY partsChanged)

 public:
  explicit KneeParameterInfo(QQuickItem* parent = nullptr);

  // `n` from 1 to 14; the text in the cartilage mark markup (<color=#...>).
  void SetTextStr(int n, const QString& text);
  // The numbered setters are shorthands for SetTextStr with a fixed number and keep its numbering
  // from 1.
  void SetText1Str(const QString& text) { SetTextStr(1, text); }
  void SetText2Str(const QString& text) { SetTextStr(2, text); }
  void SetText3Str(const QString& text) { SetTextStr(3, text); }
  void SetText4Str(const QString& text) { SetTextStr(4, text); }
  void SetText5Str(const QString& text) { SetTextStr(5, text); }
  void SetText6Str(const QString& text) { SetTextStr(6, text); }
  void SetText7Str(const QString& text) { SetTextStr(7, text); }
  void SetText8Str(const QString& text) { SetTextStr(8, text); }
  void SetText9Str(const QString& text) { SetTextStr(9, text); }
  void SetText10Str(const QString& text) { SetTextStr(10, text); }
  void SetText11Str(const QString& text) { SetTextStr(11, text); }
  void SetText12Str(const QString& text) { SetTextStr(12, text); }
  void SetText13Str(const QString& text) { SetTextStr(13, text); }
  void SetText14Str(const QString& text) { SetTextStr(14, text); }
  // The text as set (with its <color> markup).
  QString TextStr(int n) const;
  // Builds a new list on each call, with the colour tags rewritten for display; use TextStr to get
  // a text back unconverted.
  QStringList Texts() const;

  // Its leftPadding is set by the panel's knee loader, depending on whether cartilage was
  // estimated. It may be null, in which case the padding is skipped.
  QPointer<QQuickItem> topContent;

 signals:
  void textsChanged();
  void partsChanged();

 private:
  // Keeps exactly fourteen entries: the constructor adds them and the setter replaces entries
  // without adding or removing any.
  QStringList texts_;
};

// Joins the tabs, the list and the two figure views. QML may set isKneeModel itself, while
// prosthesisTab has no setter there and changes through the Show methods.
class OrthopedicsInfo : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* prosthesisBtn MEMBER ProsthesisBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* parameterBtn MEMBER ParameterBtn NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* prosthesisContent MEMBER ProsthesisContent NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* prosthesisList MEMBER prosthesisList NOTIFY partsChanged)
  Q_PROPERTY(Orvanta::Panel::Component::HipParameterInfo* parameterContent MEMBER ParameterContent
                 NOTIFY partsChanged)
  Q_PROPERTY(Orvanta::Panel::Component::KneeParameterInfo* kneeParameterContent MEMBER
                 KneeParameterContent NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* signIcon MEMBER SignIcon NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* topTitle MEMBER TopTitle NOTIFY partsChanged)
  Q_PROPERTY(bool isKneeModel READ IsKneeModel WRITE SetIsKneeModel NOTIFY isKneeModelChanged)
  Q_PROPERTY(bool prosthesisTab READ ProsthesisTab NOTIFY tabChanged)

 public:
  // Vertical distance from one list row to the next, in the list's own units. Row positions and
  // the list's height both derive from it, so the row template has to fit into 120.
  static constexpr double kRowPitch = 120;

  explicit OrthopedicsInfo(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

  // Replaces the whole list; rows of an earlier call are removed first. It can run on either tab,
  // since it does not touch visibility of the tab contents.
  void LoadProsthesisList(const std::vector<DOs::TissueFileDescriptor>& list);
  void LoadHipParametersInfo(const DOs::HipGenerateInfo& info);
  // Also marks the panel as a knee panel, before it checks whether the knee view exists, so
  // IsKneeModel is true even if there is no view to fill.
  void LoadKneeParametersInfo(const DOs::KneeGenerateInfo& info);

  bool IsKneeModel() const { return isKneeModel_; }
  void SetIsKneeModel(bool value);
  bool ProsthesisTab() const { return prosthesisTab_; }
  Q_INVOKABLE void ShowProsthesisTab();
  Q_INVOKABLE void ShowParameterTab();
  // The rows of the prosthesis list, in order.
  std::vector<QQuickItem*> Rows() const;

  // Guarded pointers: the panel does not own these items, and each one reads null once its item is
  // destroyed.
  QPointer<QQuickItem> ProsthesisBtn, ParameterBtn, ProsthesisContent, prosthesisList, SignIcon,
      TopTitle;
  QPointer<HipParameterInfo> ParameterContent;
  QPointer<KneeParameterInfo> KneeParameterContent;

 signals:
  void partsChanged();
  void isKneeModelChanged();
  void tabChanged();

 protected:
  // Wires the tab buttons, so parts have to be assigned by the time the component is complete.
  void componentComplete() override;

 private:
  void StyleTab(QQuickItem* tab, bool selected);
  void ReapplyTab();
  // Returns the figure view for the current kind of plan, which may be null.
  QQuickItem* ParameterView() const;

  // Changed through SetIsKneeModel so that the signal goes out with it.
  bool isKneeModel_ = false;
  // Written by the Show methods together with visibility and colours; ReapplyTab reads it to
  // restore the tab after a load.
  bool prosthesisTab_ = true;
  // In display order. The rows are children of the list item, and the guard covers rows that
  // disappear along with it.
  std::vector<QPointer<QQuickItem>> rows_;
};

}  // namespace Orvanta::Panel::Component
