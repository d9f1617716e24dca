#pragma once
// What the formula list of the liver calculator shows and which formula is in use:
// the records of the current type in order, the selected index and its text, the
// read-only state of sample studies and the add row (fewer than ten formulas).
#include <string>

#include "calc/formula_service.h"

namespace Orvanta::LiverCalculate {

class FormulaListState {
 public:
  static constexpr int kMaxFormulas = 10;
  static constexpr double kRowHeight = 118;  // list area per row (item 100, gap 18)

  // Sample studies: only default formulas, no editing, no add row.
  void SetReadOnly(bool isTest) { isTest_ = isTest; }
  bool ReadOnly() const { return isTest_; }

  // loadFormulaContent: the list becomes `list` (defaults only when read-only). The
  // formula in use is the one at chooseIndex, none when there is none there, so a
  // previous type's or a deleted formula never computes.
  void Load(FormulaList list);
  // Tapping item k; false when nothing changed (k already chosen or out of range).
  bool Select(int k);
  // The picker chose a type: the first formula will be selected.
  void ChooseFirst() { chooseIndex_ = 0; }
  // After the service deleted record `index`: the list without it; the formula in use
  // goes when it was the deleted one.
  void RemoveAt(int index);
  // After the service added a record: the list with it appended.
  void Append(Formula record);

  const FormulaList& formulaModels() const { return models_; }
  int Count() const { return static_cast<int>(models_.size()); }
  int chooseIndex() const { return chooseIndex_; }
  const std::string& calculateFormula() const { return calculateFormula_; }

  bool ShowsAddRow() const { return Count() < kMaxFormulas && !isTest_; }
  // "添加新公式{0}/10".
  std::string AddRowLabel() const;
  // Height of the list area: 118 × (count + 1).
  double ListHeight() const { return kRowHeight * (Count() + 1); }

 private:
  FormulaList models_;
  int chooseIndex_ = 0;
  std::string calculateFormula_;
  bool isTest_ = false;
};

}  // namespace Orvanta::LiverCalculate
