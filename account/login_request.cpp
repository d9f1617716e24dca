/*
 * Builds the JSON bodies for signing in and out, sharing the channel and software id constants.
 * The caller passes the plain password, which is hashed here.
 */
#include "account/login_request.h"

#include "account/regex_util.h"
#include "account/string_extension.h"
#include "core/record/json.h"

namespace Orvanta::Panel {

std::string LoginBody(std::string_view account, std::string_view password,
                      std::string_view clientId) {
  Json::Value body = Json::Value::object();
  body["Pwd"] = *Utilities::StringExtension::MD5(std::string(password));
  body["LoginMethod"] = kLoginMethod;
  body["ClientId"] = std::string(clientId);
  body["channel"] = std::string(kChannel);
  body["softwareId"] = std::string(kSoftwareId);
  // Exactly one of the two names is sent, so the service can tell a phone number from an account
  // name: "ab12" goes out as "id".
  body[Utilities::RegexUtil::IsPhoneValid(account) ? "Phone" : "id"] = std::string(account);
  return Json::Dump(body);
}

// Here "id" holds the user's id from the session record, not the typed account name.
std::string LogoutBody(std::string_view userId, std::string_view clientId) {
  Json::Value body = Json::Value::object();
  body["id"] = std::string(userId);
  body["ClientId"] = std::string(clientId);
  body["channel"] = std::string(kChannel);
  body["softwareId"] = std::string(kSoftwareId);
  return Json::Dump(body);
}

}  // namespace Orvanta::Panel
