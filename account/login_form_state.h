#pragma once
// When the login button is enabled. The page starts from the remembered credentials'
// rule (LoginAccountInfo::CanLogin); once the agreement, the account and the password
// have each reported a value, every further report decides by the live input rules.
#include <optional>
#include <string>

namespace Orvanta::Panel {

class LoginFormState {
 public:
  void AgreementChanged(bool on);
  void AccountChanged(std::string account);
  void PasswordChanged(std::string password);
  // The page's starting state; the reports so far stay counted.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool LoginEnabled() const { return enabled_; }

 private:
  void Recompute();

  std::optional<bool> agreement_;
  std::optional<std::string> account_;
  std::optional<std::string> password_;
  bool enabled_ = false;
};

}  // namespace Orvanta::Panel
