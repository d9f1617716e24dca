#pragma once
// The service calls of the registration, password and profile pages. Bodies and
// addresses carry digests of passwords and codes: never log them.
#include <map>
#include <string>
#include <string_view>

#include "core/rx/observable.h"
#include "core/rx/scheduler.h"
#include "net/observable_response.h"
#include "net/records/user_login_info.h"

namespace Orvanta::Panel {

// The plain reply of the phone check: a JSON object of integers ("ret" = 1: registered).
using PhoneCheck = std::map<std::string, int64_t>;

// GET CheckPhoneNum + "/" + phone with the 15 s time-out; any failure (network,
// time-out, a reply that is not an object of integers) gives an empty map.
Rx::Observable<PhoneCheck> CheckPhone(const std::string& phone, Rx::Scheduler& scheduler);
// Reads the reply text of the phone check; empty when it is not an object of integers.
PhoneCheck ParsePhoneCheck(std::string_view text);
bool IsRegistered(const PhoneCheck& check);

// GET SendSMS + phone (the code goes to the phone only).
Rx::Observable<Define::ObservableResponse<DOs::SmsInfo>> SendSms(const std::string& phone,
                                                                 Rx::Scheduler& scheduler);
// CheckSMSCode + "?phone=" + phone + "&smsCode=" + MD5(code).
std::string CheckSmsCodeUrl(std::string_view phone, std::string_view code);
Rx::Observable<Define::ObservableResponse<std::string>> CheckSmsCode(const std::string& phone,
                                                                     const std::string& code,
                                                                     Rx::Scheduler& scheduler);

// Registration and recovery: Phone, Pwd = MD5(password), SmsCode = MD5(code), ClientId.
std::string PasswordBody(std::string_view phone, std::string_view password, std::string_view code,
                         std::string_view clientId);
// The profile update: phone, name, Email, CompanyName, CompanyAddress.
std::string UserInfoBody(std::string_view phone, std::string_view name, std::string_view email,
                         std::string_view companyName, std::string_view companyAddress);
// The change of password while signed in: phone, Pwd = MD5(new password).
std::string ChangePasswordBody(std::string_view phone, std::string_view password);
// userId, Reason.
std::string FeedBackBody(std::string_view userId, std::string_view reason);

}  // namespace Orvanta::Panel
