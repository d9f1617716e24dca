#pragma once
// What the login page does with the privacy-policy answer: whether the policy changed
// since the user last agreed (then the agreement is cleared and the update dialog shown,
// and no automatic login happens), or whether the automatic login may run.
#include <optional>
#include <string>
#include <string_view>

#include "core/record/json.h"
#include "net/observable_response.h"

namespace Orvanta::Panel {

inline constexpr std::string_view kPolicyVersionKey = "policyVersion";
inline constexpr std::string_view kPolicyUrlKey = "policyUrl";

struct PolicyCheck {
  bool showUpdateDialog = false;
  // Sign in automatically when the remembered credentials allow it.
  bool loginIfPossible = false;
  // To store under "policyVersion" and "policyUrl" (both present or both absent).
  std::optional<std::string> version;
  std::optional<std::string> url;
  bool operator==(const PolicyCheck&) const = default;
};

// `storedVersion`: the preference "policyVersion" ("" when absent).
PolicyCheck DecidePolicyCheck(const Define::ObservableResponse<Json::Value>& response,
                              std::string_view storedVersion);

// A JSON value "as text": strings as they are, numbers and booleans in their JSON form,
// null as "", anything else as compact JSON.
std::string JsonText(const Json::Value& value);

}  // namespace Orvanta::Panel
