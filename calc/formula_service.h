#pragma once
// The four service calls of the liver formulas. Each yields exactly one envelope (the
// default envelope for every failed call, net/service_call.h).
#include <string>
#include <vector>

#include "core/rx/observable.h"
#include "core/rx/scheduler.h"
#include "net/observable_response.h"
#include "net/records/ar_liver_volume_formula_model.h"

namespace Orvanta::LiverCalculate {

using Formula = DOs::ARLiverVolumeFormulaModel;
using FormulaList = std::vector<Formula>;

// GET api/ARCourageFormula?userId=&type= (both values percent-encoded).
Rx::Observable<Define::ObservableResponse<FormulaList>> FetchCalculateFormulas(
    const std::string& userId, const std::string& typeCode, Rx::Scheduler& scheduler);

// POST api/ARCourageFormula {"userId", "type", "formula"}: the stored record.
Rx::Observable<Define::ObservableResponse<Formula>> AddCalculateFormula(const std::string& userId,
                                                                        const Formula& record,
                                                                        Rx::Scheduler& scheduler);

// POST api/ARCourageFormula/update, form "userId", "type", "formulas" (the JSON array of
// `formulaModels`): the type's list after the change.
Rx::Observable<Define::ObservableResponse<FormulaList>> UpdateCalculateFormula(
    const std::string& userId, const std::string& typeCode, const FormulaList& formulaModels,
    Rx::Scheduler& scheduler);

// DELETE api/ARCourageFormula/{id}.
Rx::Observable<Define::ObservableResponse<Json::Value>> DeleteCalculateFormula(
    const std::string& id, Rx::Scheduler& scheduler);

}  // namespace Orvanta::LiverCalculate
