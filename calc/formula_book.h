#pragma once
// The liver formulas of a user: the four service calls joined with the local copy. A
// call counts as done only when the service answered code 200 (with data where the data
// is used); everything else is a failure carrying the envelope's message.
#include <optional>
#include <string>

#include "calc/formula_service.h"
#include "calc/formula_store.h"
#include "core/rx/observable.h"
#include "core/rx/scheduler.h"

namespace Orvanta::LiverCalculate {

template <class T>
struct FormulaOutcome {
  std::optional<T> value;  // set exactly when the call succeeded
  int32_t code = 0;
  std::string message;  // the envelope's message
  bool Succeeded() const { return value.has_value(); }
};

struct FormulaLoad {
  FormulaList list;
  bool fromLocalCopy = false;  // the service could not give the list
};

class FormulaBook {
 public:
  FormulaBook(FormulaStore& store, Rx::Scheduler& scheduler)
      : store_(store), scheduler_(scheduler) {}

  // The service's list of the user and type, then kept in the local copy; when the
  // service cannot give it, the local copy's records of the user and type.
  Rx::Observable<FormulaLoad> Load(const std::string& userId, const std::string& typeCode);
  // A new formula of the user; kept in the local copy once stored.
  Rx::Observable<FormulaOutcome<Formula>> Add(const std::string& userId,
                                              const std::string& typeCode,
                                              const std::string& formula);
  // Sends the whole list with its changed texts; the returned list is kept locally.
  Rx::Observable<FormulaOutcome<FormulaList>> Update(const std::string& userId,
                                                     const std::string& typeCode,
                                                     const FormulaList& formulaModels);
  // Deletes the formula at the service, then from the local copy.
  Rx::Observable<FormulaOutcome<Rx::Unit>> Delete(const std::string& id);

 private:
  FormulaStore& store_;
  Rx::Scheduler& scheduler_;
};

}  // namespace Orvanta::LiverCalculate
