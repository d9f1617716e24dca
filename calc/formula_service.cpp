/*
 * Builds the URL and body of each formula request and hands them to the shared service helpers,
 * which deliver the reply as an envelope. Fetch, add and delete share one endpoint and differ in
 * method and in where their values go: query string, JSON body or path. Update has its own
 * endpoint and sends a form.
 */
#include "calc/formula_service.h"

#include "core/log/log.h"
#include "core/record/json.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "net/url_encode.h"

namespace Orvanta::LiverCalculate {

Rx::Observable<Define::ObservableResponse<FormulaList>> FetchCalculateFormulas(
    const std::string& userId, const std::string& typeCode, Rx::Scheduler& scheduler) {
  const std::string url = Define::NetworkLink::Holo_LiverVolumeFormula() +
                          Common::QueryString({{"userId", userId}, {"type", typeCode}});
  return Define::ServiceGet<FormulaList>(url, scheduler);
}

// Only the type and formula of `record` are sent, an unset one as an empty string. The user comes
// from the `userId` argument; the record's own userId is not read.
Rx::Observable<Define::ObservableResponse<Formula>> AddCalculateFormula(const std::string& userId,
                                                                        const Formula& record,
                                                                        Rx::Scheduler& scheduler) {
  Json::Value body = Json::Value::object();
  body["userId"] = userId;
  body["type"] = record.type.value_or("");
  body["formula"] = record.formula.value_or("");
  return Define::ServicePostJson<Formula>(Define::NetworkLink::Holo_LiverVolumeFormula(),
                                          Json::Dump(body), scheduler);
}

Rx::Observable<Define::ObservableResponse<FormulaList>> UpdateCalculateFormula(
    const std::string& userId, const std::string& typeCode, const FormulaList& formulaModels,
    Rx::Scheduler& scheduler) {
  // The list becomes one JSON text, because a form field holds a string and not an array.
  const std::string formulas = Json::ToJson(formulaModels);
  // `param` serves the log line only; the request is built from the form data below, so a new
  // field has to be added in both places.
  Json::Value param = Json::Value::object();
  param["userId"] = userId;
  param["type"] = typeCode;
  param["formulas"] = formulas;
  Log::Debug("UpdateCalculateFormula.param:" + Json::Dump(param));
  return Define::ServicePost<FormulaList>(
      Define::NetworkLink::Holo_UpdateLiverVolumeFormula(),
      Common::FormData{{"userId", userId}, {"type", typeCode}, {"formulas", formulas}}, scheduler);
}

Rx::Observable<Define::ObservableResponse<Json::Value>> DeleteCalculateFormula(
    const std::string& id, Rx::Scheduler& scheduler) {
  // The slash is added first so that the id becomes a path segment of its own after the endpoint.
  const std::string url =
      Common::AppendPathSegment(Define::NetworkLink::Holo_LiverVolumeFormula() + "/", id);
  Log::Debug("url:" + url);
  return Define::ServiceDeleteJson<Json::Value>(url, "", scheduler);
}

}  // namespace Orvanta::LiverCalculate
