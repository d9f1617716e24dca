/*
 * Keeps one queue of failure times per account, oldest first, behind a single mutex; checking and
 * recording both drop times that have left the window before counting.
 */
#include "server/auth/login_guard.h"

namespace Orvanta::Server {

LoginGuard::LoginGuard(const Clock& clock, int maxFailures, std::chrono::seconds window)
    : clock_(clock), maxFailures_(maxFailures), window_(window) {}

// The caller holds mutex_. An age equal to the window already counts as old: with one hour, a
// failure at 10:00 is gone at 11:00 sharp.
void LoginGuard::Expire(std::deque<TimePoint>& failures, TimePoint now) const {
  while (!failures.empty() && now - failures.front() >= window_) failures.pop_front();
}

bool LoginGuard::Blocked(const std::string& account) {
  std::lock_guard lock(mutex_);
  const auto it = failures_.find(account);
  if (it == failures_.end()) return false;
  Expire(it->second, clock_.Now());
  return static_cast<int>(it->second.size()) >= maxFailures_;
}

void LoginGuard::Failed(const std::string& account) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_.Now();
  // Accounts that are never asked about again would keep their queues, so a large map is swept
  // before it grows further.
  if (failures_.size() >= 10000) {
    for (auto it = failures_.begin(); it != failures_.end();) {
      Expire(it->second, now);
      it = it->second.empty() ? failures_.erase(it) : std::next(it);
    }
  }
  auto& failures = failures_[account];
  Expire(failures, now);
  failures.push_back(now);
  // Past the limit nothing more needs remembering than the limit itself.
  while (static_cast<int>(failures.size()) > maxFailures_) failures.pop_front();
}

}  // namespace Orvanta::Server
