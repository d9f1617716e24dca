/*
 * Keeps the list, the chosen index and the text of the formula in use in step by sending every
 * list change through Load(), which derives the text anew. SetReadOnly() and ChooseFirst() only
 * set a field, so they take effect on the list and the text at the next Load().
 */
#include "calc/formula_list_state.h"

#include <algorithm>
#include <utility>

namespace Orvanta::LiverCalculate {

void FormulaListState::Load(FormulaList list) {
  // Filtering comes before the lookup below, so chooseIndex_ counts positions in the filtered
  // list.
  if (isTest_) std::erase_if(list, [](const Formula& record) { return record.isDefault != 1; });
  models_ = std::move(list);
  calculateFormula_.clear();
  if (chooseIndex_ >= 0 && chooseIndex_ < Count())
    calculateFormula_ = models_[static_cast<size_t>(chooseIndex_)].formula.value_or("");
}

bool FormulaListState::Select(int k) {
  if (k == chooseIndex_ || k < 0 || k >= Count()) return false;
  chooseIndex_ = k;
  calculateFormula_ = models_[static_cast<size_t>(k)].formula.value_or("");
  return true;
}

void FormulaListState::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  // With -1 no item is chosen, and Load() leaves the text empty.
  if (index == chooseIndex_) chooseIndex_ = -1;
  FormulaList rest = models_;
  rest.erase(rest.begin() + index);
  Load(std::move(rest));
}

void FormulaListState::Append(Formula record) {
  FormulaList more = models_;
  more.push_back(std::move(record));
  Load(std::move(more));
}

std::string FormulaListState::AddRowLabel() const {
  return "添加新公式" + std::to_string(Count()) + "/10";
}

}  // namespace Orvanta::LiverCalculate
