/*
 * Counts open connections per address and in total under one mutex. Each successful Acquire needs
 * exactly one Release with the same address text.
 */
#include "server/http/connection_limiter.h"

namespace Orvanta::Server {

ConnectionLimiter::ConnectionLimiter(size_t perAddress, size_t total)
    : perAddress_(perAddress), total_(total) {}

bool ConnectionLimiter::Acquire(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (open_ >= total_) return false;
  size_t& count = byAddress_[address];
  if (count >= perAddress_) return false;
  ++count;
  ++open_;
  return true;
}

void ConnectionLimiter::Release(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto it = byAddress_.find(address);
  if (it == byAddress_.end()) return;
  --open_;
  // Dropping the entry at zero keeps departed addresses from piling up in the map.
  if (--it->second == 0) byAddress_.erase(it);
}

size_t ConnectionLimiter::Open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace Orvanta::Server
