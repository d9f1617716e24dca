#pragma once
// Account records of the service: the signed-in user, verification texts, sign-ins.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/record/date_time.h"
#include "core/record/record.h"

namespace Orvanta::DOs {

struct UserLoginInfo {
  static constexpr std::string_view TypeName = "UserLoginInfo";

  std::optional<std::string> id;
  std::optional<std::string> phone;
  std::optional<std::string> name;
  std::optional<std::string> pwd;  // the access token issued at sign-in
  std::optional<std::string> role;
  std::optional<std::string> departmentID;
  std::optional<std::string> logo;
  int32_t age = 0;
  int32_t sex = 0;
  int32_t day = 0;
  std::optional<std::string> email;
  std::optional<std::string> companyName;
  std::optional<std::string> companyAddress;
  int32_t loginCount = 0;  // sign-ins of this account, this one included
  DateTime createTime;

  // The "Authorization" header value: "Bearer " + pwd. Not part of the JSON.
  std::string token() const;

  template <class V>
  void visit(V& v) {
    v("id", id);
    v("phone", phone);
    v("name", name);
    v("pwd", pwd);
    v("role", role);
    v("departmentID", departmentID);
    v("logo", logo);
    v("age", age);
    v("sex", sex);
    v("day", day);
    v("email", email);
    v("companyName", companyName);
    v("companyAddress", companyAddress);
    v("loginCount", loginCount);
    v("createTime", createTime);
  }
  bool operator==(const UserLoginInfo&) const = default;
};

// The answer to a verification-text request.
struct SmsInfo {
  static constexpr std::string_view TypeName = "SmsInfo";

  std::optional<std::string> phone;
  std::optional<std::string> code;
  int32_t expireTime = 0;  // minutes
  // Local time at creation; never read from or written to JSON.
  DateTime InitTime = DateTime::Now();

  // InitTime plus expireTime minutes.
  DateTime ExpireTime() const { return InitTime.AddMinutes(expireTime); }

  template <class V>
  void visit(V& v) {
    v("phone", phone);
    v("code", code);
    v("expireTime", expireTime);
    v("InitTime", InitTime, Field::NoJson);
  }
  bool operator==(const SmsInfo&) const = default;
};

// One active sign-in of the account.
struct SSOInfo {
  static constexpr std::string_view TypeName = "SSOInfo";

  std::optional<std::string> ClientId;
  std::optional<std::string> LoginTime;

  template <class V>
  void visit(V& v) {
    v("ClientId", ClientId);
    v("LoginTime", LoginTime);
  }
  bool operator==(const SSOInfo&) const = default;
};

}  // namespace Orvanta::DOs
