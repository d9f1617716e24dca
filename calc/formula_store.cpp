/*
 * Runs the database calls for the local formula copy behind two guards: a null `arab_` makes each
 * method do nothing or return an empty list, and Guarded() turns a thrown std::exception into a
 * log entry.
 */
#include "calc/formula_store.h"

#include <exception>

#include "core/log/log.h"
#include "store/arab.h"

namespace Orvanta::LiverCalculate {
namespace {

// After a failure the caller gets a value-initialised result of the action's return type, for
// Query() an empty list, so it looks the same as no match.
template <class F>
auto Guarded(const char* what, F&& action) -> decltype(action()) {
  try {
    return action();
  } catch (const std::exception& error) {
    Log::Error(std::string("local formula copy, ") + what + ": " + error.what());
    return decltype(action())();
  }
}

}  // namespace

void FormulaStore::InsertAll(const FormulaList& records) {
  if (!arab_ || records.empty()) return;
  Guarded("insert", [&] { return arab_->InsertAll(records); });
}

void FormulaStore::UpdateAll(const FormulaList& records) {
  if (!arab_ || records.empty()) return;
  Guarded("update", [&] { return arab_->UpdateAll(records); });
}

void FormulaStore::DeleteById(const std::string& id) {
  if (!arab_) return;
  Guarded("delete", [&] { return arab_->Delete<Formula>("id=?", {id}); });
}

FormulaList FormulaStore::Query(const std::string& userId, const std::string& typeCode) {
  if (!arab_) return {};
  return Guarded("query", [&] {
    // The values fill the question marks by position, so their order must follow the condition.
    return arab_->Query<Formula>("userId=? and type=?", {userId, typeCode});
  });
}

}  // namespace Orvanta::LiverCalculate
