/*
 * Joins each formula service call with the local copy. The reply passes through a Map step that
 * writes the store on success and turns the envelope into the caller's result. Load falls back to
 * the store when the reply brings no list; Add, Update and Delete leave the store untouched unless
 * the service succeeded. The Map steps capture the store's pointer instead of the book, so the
 * store has to outlive every pending call.
 */
#include "calc/formula_book.h"

#include "core/log/log.h"

namespace Orvanta::LiverCalculate {
namespace {

// Code and message are copied from a failed reply too, but `value` is dropped then, so Succeeded()
// is false for a failed envelope whatever the caller passes in.
template <class T, class D>
FormulaOutcome<T> OutcomeOf(const Define::ObservableResponse<D>& response, std::optional<T> value) {
  FormulaOutcome<T> outcome;
  outcome.code = response.code;
  outcome.message = response.message;
  if (response.IsSuccess()) outcome.value = std::move(value);
  return outcome;
}

}  // namespace

Rx::Observable<FormulaLoad> FormulaBook::Load(const std::string& userId,
                                              const std::string& typeCode) {
  FormulaStore* store = &store_;
  return FetchCalculateFormulas(userId, typeCode, scheduler_)
      .Map([store, userId, typeCode](const Define::ObservableResponse<FormulaList>& response) {
        // An empty list from the service is still an answer: it is returned with fromLocalCopy
        // false and the store is not queried.
        if (response.IsSuccess() && response.data) {
          store->InsertAll(*response.data);
          return FormulaLoad{*response.data, false};
        }
        Log::Debug("formulas of " + typeCode + " from the local copy: " + response.ToString());
        return FormulaLoad{store->Query(userId, typeCode), true};
      });
}

Rx::Observable<FormulaOutcome<Formula>> FormulaBook::Add(const std::string& userId,
                                                         const std::string& typeCode,
                                                         const std::string& formula) {
  Formula record;
  record.userId = userId;
  record.type = typeCode;
  record.formula = formula;
  FormulaStore* store = &store_;
  return AddCalculateFormula(userId, record, scheduler_)
      .Map([store](const Define::ObservableResponse<Formula>& response) {
        std::optional<Formula> stored;
        if (response.IsSuccess() && response.data && response.data->id) {
          stored = *response.data;
          store->InsertAll({*stored});
        }
        auto outcome = OutcomeOf<Formula>(response, stored);
        // A success code without a record that carries an id counts as not succeeded. The message
        // is cleared so that a success text does not travel with an outcome that has no value.
        if (response.IsSuccess() && !stored) outcome.message.clear();
        return outcome;
      });
}

Rx::Observable<FormulaOutcome<FormulaList>> FormulaBook::Update(const std::string& userId,
                                                                const std::string& typeCode,
                                                                const FormulaList& formulaModels) {
  FormulaStore* store = &store_;
  return UpdateCalculateFormula(userId, typeCode, formulaModels, scheduler_)
      .Map([store](const Define::ObservableResponse<FormulaList>& response) {
        std::optional<FormulaList> list;
        if (response.IsSuccess() && response.data) {
          list = *response.data;
          store->UpdateAll(*list);
        }
        return OutcomeOf<FormulaList>(response, list);
      });
}

Rx::Observable<FormulaOutcome<Rx::Unit>> FormulaBook::Delete(const std::string& id) {
  FormulaStore* store = &store_;
  return DeleteCalculateFormula(id, scheduler_)
      .Map([store, id](const Define::ObservableResponse<Json::Value>& response) {
        // The reply's data is not looked at; the success code alone decides.
        if (response.IsSuccess()) store->DeleteById(id);
        return OutcomeOf<Rx::Unit>(response, Rx::Unit{});
      });
}

}  // namespace Orvanta::LiverCalculate
