/*
 * Keeps the remembered account, password and agreement flag in memory and mirrors them to two
 * stores. The constructor fills the fields, the setters change memory only, and Login() writes
 * them out. Logout() and Logoff() take back part or all of it. Because the password may arrive
 * after construction, loaded_ signals the end of the read and passwordSet_ keeps a late result
 * from replacing a newer value.
 */
#include "account/login_account_info.h"

#include <regex>

#include "account/string_extension.h"
#include "core/log/log.h"

namespace Orvanta::DOs {
namespace {

void ReportStoreFailure(std::string_view what, const Platform::CredentialResult& result) {
  // The error text never carries the secret.
  Log::Error("credential store: " + std::string(what) + " failed: " + result.error);
}

}  // namespace

LoginAccountInfo::LoginAccountInfo(Platform::Preferences& preferences,
                                   Platform::CredentialStore& credentials)
    : preferences_(preferences), credentials_(credentials) {
  account_ = preferences_.GetString(AccountKey, "");
  agreementChecked_ = preferences_.GetInt(AgreementKey, 0) == 1;
  // The value is taken into memory before the plain copy is removed, so this session can use it
  // whatever the outcome of the write. No read is needed on this path, hence loaded_ turns true at
  // once.
  if (preferences_.Contains(PasswordKey)) {
    password_ = preferences_.GetString(PasswordKey, "");
    preferences_.Remove(PasswordKey);
    preferences_.Flush();
    MoveToCredentialStore(password_);
    loaded_.OnNext(true);
    return;
  }
  // The read may finish after this object is gone. The weak pointer expires with alive_, and the
  // callback then returns before touching any member.
  std::weak_ptr<bool> alive = alive_;
  credentials_.Read(std::string(PasswordKey), [this, alive](Platform::CredentialResult result) {
    if (alive.expired()) return;
    if (result.status == Platform::CredentialStatus::Ok) {
      if (!passwordSet_) password_ = std::move(result.value);
    } else if (result.status == Platform::CredentialStatus::Failed) {
      ReportStoreFailure("reading the remembered password", result);
    }
    // Sent whatever the read's status, so those waiting on WhenLoaded() are released even when no
    // password was obtained.
    loaded_.OnNext(true);
  });
}

LoginAccountInfo::~LoginAccountInfo() {
  *alive_ = false;
}

void LoginAccountInfo::SetPassword(std::string password) {
  password_ = std::move(password);
  passwordSet_ = true;
}

// The whole text must match: "ab1" and an 11-digit number pass, while "ab", "1abc" and a 10-digit
// number fail.
bool LoginAccountInfo::AccountValid() const {
  static const std::regex pattern(R"((^[a-zA-Z][a-zA-Z0-9]{2,7}$)|(^\d{11}$))");
  return std::regex_match(account_, pattern);
}

bool LoginAccountInfo::PasswordValid() const {
  static const std::regex pattern(R"(^[a-zA-Z0-9]{8,12}$)");
  return std::regex_match(password_, pattern);
}

std::string LoginAccountInfo::pwdMd5() const {
  return *Utilities::StringExtension::MD5(password_);
}

// loaded_ replays its value to a new subscriber. The filter drops the initial false, and Take(1)
// completes the stream after the first true.
Rx::Observable<Rx::Unit> LoginAccountInfo::WhenLoaded() const {
  return loaded_.AsObservable().Filter([](bool loaded) { return loaded; }).Take(1).Map([](bool) {
    return Rx::Unit{};
  });
}

void LoginAccountInfo::MoveToCredentialStore(std::string password) {
  credentials_.Write(std::string(PasswordKey), std::move(password),
                     [](Platform::CredentialResult result) {
                       if (result.status != Platform::CredentialStatus::Ok)
                         ReportStoreFailure("moving the remembered password", result);
                     });
}

void LoginAccountInfo::Login() {
  preferences_.SetString(AccountKey, account_);
  preferences_.SetInt(AgreementKey, agreementChecked_ ? 1 : 0);
  // The callback captures nothing of this object, so it needs no alive check as the read does. A
  // failure is only logged, and the password stays in memory.
  credentials_.Write(std::string(PasswordKey), password_, [](Platform::CredentialResult result) {
    if (result.status != Platform::CredentialStatus::Ok)
      ReportStoreFailure("remembering the password", result);
  });
  preferences_.Flush();
}

void LoginAccountInfo::Logout() {
  agreementChecked_ = false;
  preferences_.Remove(AgreementKey);
  preferences_.Flush();
}

void LoginAccountInfo::Logoff() {
  agreementChecked_ = false;
  account_.clear();
  password_.clear();
  // Counts the cleared password as set, so a store read still under way cannot bring the old one
  // back.
  passwordSet_ = true;
  preferences_.Remove(AgreementKey);
  preferences_.Remove(AccountKey);
  preferences_.Remove(PasswordKey);
  credentials_.Remove(std::string(PasswordKey), [](Platform::CredentialResult result) {
    if (result.status == Platform::CredentialStatus::Failed)
      ReportStoreFailure("forgetting the password", result);
  });
  preferences_.Flush();
}

}  // namespace Orvanta::DOs
