/*
 * Decides whether the login button is enabled from the latest reported agreement, account and
 * password, with each report triggering a new evaluation.
 */
#include "account/login_form_state.h"

#include "account/regex_util.h"

namespace Orvanta::Panel {

void LoginFormState::AgreementChanged(bool on) {
  agreement_ = on;
  Recompute();
}

void LoginFormState::AccountChanged(std::string account) {
  account_ = std::move(account);
  Recompute();
}

void LoginFormState::PasswordChanged(std::string password) {
  password_ = std::move(password);
  Recompute();
}

void LoginFormState::Recompute() {
  // Until all three have reported, the value from SetEnabled stands. An empty string counts as a
  // report.
  if (!agreement_ || !account_ || !password_) return;
  enabled_ = *agreement_ && Utilities::RegexUtil::IsAccountValid(*account_) &&
             Utilities::RegexUtil::IsPasswordValid(*password_);
}

}  // namespace Orvanta::Panel
