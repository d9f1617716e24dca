#pragma once
// The liver volume calculator panel ("Prefab/LiverCalculate"): the type button and its
// picker, the parameter inputs of the current type, the formula list of the user and
// type (select, add, edit, delete), the calculate button and the result row.
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/formula_book.h"
#include "calc/formula_list_state.h"
#include "calc/liver_calculate.h"
#include "calc/page/formula_item_script.h"
#include "core/rx/subject.h"
#include "core/rx/subscription.h"
#include "ui/alerts/toast_util.h"

namespace Orvanta::Utilities {
class Arab;
}

namespace Orvanta::LiverCalculate {

class LiverCalculateView : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* typeButton MEMBER typeButton NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* parameterArea MEMBER parameterArea NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* formulaArea MEMBER formulaArea NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* resultRow MEMBER resultRow NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* calculateButton MEMBER calculateButton NOTIFY partsChanged)
  Q_PROPERTY(QQuickItem* popupParent MEMBER popupParent NOTIFY partsChanged)
  Q_PROPERTY(QString resultText READ ResultText NOTIFY resultChanged)

 public:
  static constexpr double kParameterHeight = 100;
  static constexpr double kParameterGap = 18;
  static constexpr double kResultHeight = 100;
  static constexpr const char* kShader = "Shaders/round_rect";

  explicit LiverCalculateView(QQuickItem* parent = nullptr);
  ~LiverCalculateView() override;

  // Set before Start(): whose formulas (default: the signed-in user) and the local copy
  // (default: the app's database when it is configured).
  void SetUserId(std::string userId) { userId_ = std::move(userId); }
  void SetLocalDatabase(Utilities::Arab* arab);
  // Sample studies: the formula list becomes read-only. Called before Start().
  void ShowTestState();
  bool IsTest() const { return formulas_.ReadOnly(); }
  // Styles the parts and starts listening; the current type (SLV) loads at once.
  Q_INVOKABLE void Start();

  Define::LiverVolumeCalculateType calculateType() const { return CalculateTypeSubject.Value(); }
  // Emits also when the type stays the same (its formulas load again).
  void setCalculateType(Define::LiverVolumeCalculateType type) {
    CalculateTypeSubject.OnNext(type);
  }

  Q_INVOKABLE void OnClickCalculateBtn();
  Q_INVOKABLE void ShowChooseTypePOP();
  void SelectFormula(int k);
  void ShowFormulaMangePOP(const QString& formulaStr, int index);
  void EditFormula(int index);
  void DeleteFormula(int index);

  // For tests and the host.
  const FormulaListState& Formulas() const { return formulas_; }
  const std::vector<QPointer<FormulaItemScript>>& formulaScriptList() const {
    return formulaScriptList_;
  }
  AddFormulaItem* AddRow() const { return addRow_; }
  QQuickItem* InputField(LiverParameter parameter) const;
  const PatientFigures& Figures() const { return figures_; }
  QString ResultText() const { return resultText_; }
  QQuickItem* Container() const;

  QPointer<QQuickItem> typeButton, parameterArea, formulaArea, resultRow, calculateButton,
      popupParent;

  Rx::BehaviorSubject<Define::LiverVolumeCalculateType> CalculateTypeSubject{
      Define::LiverVolumeCalculateType::SLV};

 signals:
  void partsChanged();
  void resultChanged();
  // The formula list was built again (after a load, an add, an edit or a delete).
  void formulasShown();

 private:
  std::string UserId() const;
  std::string TypeCodeNow() const;
  FormulaBook& Book();
  void OnFormulasLoaded(Define::LiverVolumeCalculateType type, const FormulaLoad& load);
  void BuildParameterInputs(Define::LiverVolumeCalculateType type);
  void loadFormulaContent(FormulaList list);
  void ShowList();
  void createAddFormulamodels(int formulaCount);
  void CommitEdit(int index);
  void CommitAdd();
  void ShowResult(const CalculationResult& result);
  void ClearResult();
  void Toast(const std::string& text, Utilities::ToastIconType type);

  FormulaListState formulas_;
  PatientFigures figures_;
  std::map<LiverParameter, QPointer<QQuickItem>> inputs_;
  std::vector<QPointer<QQuickItem>> parameterItems_;
  std::vector<QPointer<FormulaItemScript>> formulaScriptList_;
  QPointer<AddFormulaItem> addRow_;
  std::optional<std::string> userId_;
  Utilities::Arab* arab_ = nullptr;
  bool arabChosen_ = false;
  std::unique_ptr<FormulaStore> store_;
  std::unique_ptr<FormulaBook> book_;
  bool started_ = false;
  bool resultShown_ = false;
  QString resultText_;
  Rx::CompositeSubscription disposable;
  Rx::CompositeSubscription calls_;
};

}  // namespace Orvanta::LiverCalculate
