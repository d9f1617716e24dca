/*
 * Builds the addresses and JSON bodies of the account pages' service calls and sends the phone,
 * SMS and code checks. The body builders only return text, and the caller posts it. Passwords and
 * SMS codes go through Md5 before they enter a URL or a body, so callers pass them in plain form.
 * The phone check has a bare JSON reply and is parsed here, while the other two requests use the
 * typed ServiceGet response.
 */
#include "account/account_requests.h"

#include "account/string_extension.h"
#include "core/record/json.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "net/url_encode.h"

namespace Orvanta::Panel {
namespace {

std::string Md5(std::string_view text) {
  return *Utilities::StringExtension::MD5(std::string(text));
}

}  // namespace

// All or nothing: {"ret":1} gives one entry, but {"ret":1,"msg":"ok"} gives an empty map, because
// one member that is not an integer discards those already read. An empty JSON object gives the
// same empty map as a failure.
PhoneCheck ParsePhoneCheck(std::string_view text) {
  PhoneCheck out;
  try {
    const Json::Value value = Json::Parse(std::string(text));
    if (!value.is_object()) return {};
    for (const auto& [name, member] : value.items()) {
      if (!member.is_number_integer()) return {};
      out[name] = member.get<int64_t>();
    }
  } catch (const std::exception&) {
    return {};
  }
  return out;
}

// A failed check also reads as false here, since its map is empty. Callers that must tell "not
// registered" from "no answer" have to test the map for emptiness first.
bool IsRegistered(const PhoneCheck& check) {
  const auto it = check.find("ret");
  return it != check.end() && it->second == 1;
}

// Catch stands last so that it covers the request, the time-out and the mapping alike. Subscribers
// therefore get an empty map instead of an error.
Rx::Observable<PhoneCheck> CheckPhone(const std::string& phone, Rx::Scheduler& scheduler) {
  const std::string url =
      Common::AppendPathSegment(Define::NetworkLink::CheckPhoneNum() + "/", phone);
  return Common::ObservableWebRequest::Get(url)
      .Timeout(Define::UIInterval::TimeoutInterval, scheduler)
      .Map([](const std::string& text) { return ParsePhoneCheck(text); })
      .Catch([](std::exception_ptr) { return Rx::Just(PhoneCheck{}); });
}

Rx::Observable<Define::ObservableResponse<DOs::SmsInfo>> SendSms(const std::string& phone,
                                                                 Rx::Scheduler& scheduler) {
  return Define::ServiceGet<DOs::SmsInfo>(
      Common::AppendPathSegment(Define::NetworkLink::SendSMS(), phone), scheduler);
}

// The digest of the code must be formed as in PasswordBody, so both go through Md5. QueryString
// receives the raw phone and the hex digest as separate values.
std::string CheckSmsCodeUrl(std::string_view phone, std::string_view code) {
  return Define::NetworkLink::CheckSMSCode() +
         Common::QueryString({{"phone", std::string(phone)}, {"smsCode", Md5(code)}});
}

Rx::Observable<Define::ObservableResponse<std::string>> CheckSmsCode(const std::string& phone,
                                                                     const std::string& code,
                                                                     Rx::Scheduler& scheduler) {
  return Define::ServiceGet<std::string>(CheckSmsCodeUrl(phone, code), scheduler);
}

// JSON member names are case-sensitive and differ between these bodies: "Phone" here, "phone" in
// UserInfoBody and ChangePasswordBody. Keep each spelling as it is.
std::string PasswordBody(std::string_view phone, std::string_view password, std::string_view code,
                         std::string_view clientId) {
  Json::Value body = Json::Value::object();
  body["Phone"] = std::string(phone);
  body["Pwd"] = Md5(password);
  body["SmsCode"] = Md5(code);
  body["ClientId"] = std::string(clientId);
  return Json::Dump(body);
}

std::string UserInfoBody(std::string_view phone, std::string_view name, std::string_view email,
                         std::string_view companyName, std::string_view companyAddress) {
  Json::Value body = Json::Value::object();
  body["phone"] = std::string(phone);
  body["name"] = std::string(name);
  body["Email"] = std::string(email);
  body["CompanyName"] = std::string(companyName);
  body["CompanyAddress"] = std::string(companyAddress);
  return Json::Dump(body);
}

// Carries neither an SMS code nor a client id, unlike PasswordBody.
std::string ChangePasswordBody(std::string_view phone, std::string_view password) {
  Json::Value body = Json::Value::object();
  body["phone"] = std::string(phone);
  body["Pwd"] = Md5(password);
  return Json::Dump(body);
}

std::string FeedBackBody(std::string_view userId, std::string_view reason) {
  Json::Value body = Json::Value::object();
  body["userId"] = std::string(userId);
  body["Reason"] = std::string(reason);
  return Json::Dump(body);
}

}  // namespace Orvanta::Panel
