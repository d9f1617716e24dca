#pragma once
// Counts attempts per key (an account, a client address) over a sliding window; past
// the limit the key is blocked, whatever the attempt, until old ones age out. Sign-in
// failures, verification texts and share misses each have one, under its own scope.
// The counts live in the database, so that a restart forgets none and every node of
// the service sees the same ones.
#include <chrono>
#include <string>

#include "server/clock.h"
#include "server/storage/storage.h"

namespace Orvanta::Server {

class AttemptLimiter {
 public:
  AttemptLimiter(Storage& storage, const Clock& clock, std::string scope, int limit = 100,
                 std::chrono::seconds window = std::chrono::hours(1));
  bool Blocked(const std::string& key);
  void Count(const std::string& key);

 private:
  Storage& storage_;
  const Clock& clock_;
  std::string scope_;
  int limit_;
  std::chrono::seconds window_;
};

// The key of a client address for the per-address limits: IPv4 addresses as they are,
// IPv6 addresses by their /64 network (one host usually holds a whole /64).
std::string AddressKey(const std::string& address);

}  // namespace Orvanta::Server
