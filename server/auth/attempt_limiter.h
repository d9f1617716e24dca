#pragma once
// Counts attempts per key (an account, a client address) over a sliding window; past
// the limit the key is blocked, whatever the attempt, until old ones age out. Sign-in
// failures, verification texts and share misses each have one.
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "server/clock.h"

namespace Orvanta::Server {

class AttemptLimiter {
 public:
  AttemptLimiter(const Clock& clock, int limit = 100,
                 std::chrono::seconds window = std::chrono::hours(1));
  bool Blocked(const std::string& key);
  void Count(const std::string& key);

 private:
  void Expire(std::deque<TimePoint>& attempts, TimePoint now) const;

  const Clock& clock_;
  int limit_;
  std::chrono::seconds window_;
  std::mutex mutex_;
  std::map<std::string, std::deque<TimePoint>> attempts_;
};

// The key of a client address for the per-address limits: IPv4 addresses as they are,
// IPv6 addresses by their /64 network (one host usually holds a whole /64).
std::string AddressKey(const std::string& address);

}  // namespace Orvanta::Server
