#pragma once
// The remembered credentials: account and agreement flag in the preferences, the
// password only in the protected credential store. The password is read from the store
// asynchronously at creation; WhenLoaded() tells when that is done.
#include <memory>
#include <string>
#include <string_view>

#include "core/rx/observable.h"
#include "core/rx/subject.h"
#include "platform/credential_store.h"
#include "platform/preferences.h"

namespace Orvanta::DOs {

class LoginAccountInfo {
 public:
  static constexpr std::string_view AccountKey = "AccountKey";
  static constexpr std::string_view PasswordKey = "LoginCodeKey";
  static constexpr std::string_view AgreementKey = "AgreementKey";

  // Reads the three values (missing ones give the defaults). A password found in the
  // plain preferences (an older version kept it there) is moved to the credential store
  // and deleted from the preferences.
  LoginAccountInfo(Platform::Preferences& preferences, Platform::CredentialStore& credentials);
  ~LoginAccountInfo();
  LoginAccountInfo(const LoginAccountInfo&) = delete;
  LoginAccountInfo& operator=(const LoginAccountInfo&) = delete;

  const std::string& Account() const { return account_; }
  void SetAccount(std::string account) { account_ = std::move(account); }
  const std::string& Password() const { return password_; }
  // A password set before the stored one arrived wins over it.
  void SetPassword(std::string password);
  bool AgreementChecked() const { return agreementChecked_; }
  void SetAgreementChecked(bool value) { agreementChecked_ = value; }

  // "(^[a-zA-Z][a-zA-Z0-9]{2,7}$)|(^\d{11}$)"
  bool AccountValid() const;
  // "^[a-zA-Z0-9]{8,12}$"
  bool PasswordValid() const;
  bool CanLogin() const { return agreementChecked_ && AccountValid() && PasswordValid(); }
  std::string pwdMd5() const;

  // True once the stored password was read (or could not be).
  bool IsLoaded() const { return loaded_.Value(); }
  // One Unit when loaded (at once if it is), then completion.
  Rx::Observable<Rx::Unit> WhenLoaded() const;

  // Remembers all three values and flushes the preferences.
  void Login();
  // Clears the agreement flag; account and password stay remembered.
  void Logout();
  // Forgets everything.
  void Logoff();

 private:
  void MoveToCredentialStore(std::string password);

  Platform::Preferences& preferences_;
  Platform::CredentialStore& credentials_;
  std::string account_;
  std::string password_;
  bool agreementChecked_ = false;
  bool passwordSet_ = false;
  Rx::BehaviorSubject<bool> loaded_{false};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Orvanta::DOs
