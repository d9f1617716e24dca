#include "server/auth/attempt_limiter.h"

#include <arpa/inet.h>

#include "core/text/hex.h"

namespace Orvanta::Server {

AttemptLimiter::AttemptLimiter(const Clock& clock, int limit, std::chrono::seconds window)
    : clock_(clock), limit_(limit), window_(window) {}

void AttemptLimiter::Expire(std::deque<TimePoint>& attempts, TimePoint now) const {
  while (!attempts.empty() && now - attempts.front() >= window_) attempts.pop_front();
}

bool AttemptLimiter::Blocked(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = attempts_.find(key);
  if (it == attempts_.end()) return false;
  Expire(it->second, clock_.Now());
  return static_cast<int>(it->second.size()) >= limit_;
}

void AttemptLimiter::Count(const std::string& key) {
  std::lock_guard lock(mutex_);
  const TimePoint now = clock_.Now();
  if (attempts_.size() >= 10000) {
    for (auto it = attempts_.begin(); it != attempts_.end();) {
      Expire(it->second, now);
      it = it->second.empty() ? attempts_.erase(it) : std::next(it);
    }
  }
  auto& attempts = attempts_[key];
  Expire(attempts, now);
  attempts.push_back(now);
  // Past the limit nothing more needs remembering than the limit itself.
  while (static_cast<int>(attempts.size()) > limit_) attempts.pop_front();
}

std::string AddressKey(const std::string& address) {
  unsigned char bytes[16];
  if (address.find(':') == std::string::npos || ::inet_pton(AF_INET6, address.c_str(), bytes) != 1)
    return "ip:" + address;
  return "ip6:" + Text::Hex(std::span<const uint8_t>(bytes, 8)) + "/64";
}

}  // namespace Orvanta::Server
