#pragma once
// Counts failed sign-ins per account over a sliding hour; past the limit the account
// answers "too many attempts" whatever the password, until old failures age out.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "server/clock.h"

namespace Orvanta::Server {

class LoginGuard {
 public:
  LoginGuard(const Clock& clock, int maxFailures = 100,
             std::chrono::seconds window = std::chrono::hours(1));
  bool Blocked(const std::string& account);
  void Failed(const std::string& account);

 private:
  void Expire(std::deque<TimePoint>& failures, TimePoint now) const;

  const Clock& clock_;
  int maxFailures_;
  std::chrono::seconds window_;
  std::mutex mutex_;
  std::map<std::string, std::deque<TimePoint>> failures_;
};

}  // namespace Orvanta::Server
