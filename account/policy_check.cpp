/*
 * Turns the policy answer into a decision and leaves storing and showing to the caller. Every path
 * sets exactly one of the two flags.
 */
#include "account/policy_check.h"

namespace Orvanta::Panel {

std::string JsonText(const Json::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return Json::Dump(value);
}

PolicyCheck DecidePolicyCheck(const Define::ObservableResponse<Json::Value>& response,
                              std::string_view storedVersion) {
  PolicyCheck failed;
  failed.loginIfPossible = true;
  if (response.code != 200) return failed;
  // Success without data means nothing new, so version and url stay unset.
  if (!response.data) {
    PolicyCheck unchanged;
    unchanged.loginIfPossible = true;
    return unchanged;
  }
  // A payload that is not a dictionary with a version is a failed check.
  const Json::Value& data = *response.data;
  if (!data.is_object()) return failed;
  const Json::Value* version = Json::FindMember(data, "version");
  if (!version) return failed;
  const Json::Value* url = Json::FindMember(data, "url");

  PolicyCheck check;
  check.version = JsonText(*version);
  check.url = url ? JsonText(*url) : std::string();
  // Compares as text: a numeric 3 matches a stored "3", while any difference, even a lower number,
  // shows the dialog.
  if (*check.version != storedVersion) {
    check.showUpdateDialog = true;
  } else {
    check.loginIfPossible = true;
  }
  return check;
}

}  // namespace Orvanta::Panel
