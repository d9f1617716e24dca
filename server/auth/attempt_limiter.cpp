/*
 * Limits attempts per key within a sliding time window, with the attempts kept in storage under a
 * scope. Callers ask Blocked first and call Count themselves for what should count.
 */
#include "server/auth/attempt_limiter.h"

#include <arpa/inet.h>

#include <utility>

#include "core/text/hex.h"
#include "server/time_util.h"

namespace Orvanta::Server {

AttemptLimiter::AttemptLimiter(Storage& storage, const Clock& clock, std::string scope, int limit,
                               std::chrono::seconds window)
    : storage_(storage), clock_(clock), scope_(std::move(scope)), limit_(limit), window_(window) {}

bool AttemptLimiter::Blocked(const std::string& key) {
  const int64_t since = UnixMicros(clock_.Now() - window_);
  // Reaching the limit already blocks: with a limit of 5, the fifth counted attempt does.
  return storage_.Read([&](StorageSession& s) { return s.CountAttempts(scope_, key, since); }) >=
         limit_;
}

void AttemptLimiter::Count(const std::string& key) {
  const TimePoint now = clock_.Now();
  // Past the limit nothing more needs remembering than the limit itself.
  storage_.Write([&](StorageSession& s) {
    s.RecordAttempt(scope_, key, UnixMicros(now), UnixMicros(now - window_), limit_);
  });
}

std::string AddressKey(const std::string& address) {
  unsigned char bytes[16];
  if (address.find(':') == std::string::npos || ::inet_pton(AF_INET6, address.c_str(), bytes) != 1)
    return "ip:" + address;
  // Only the first 8 of 16 bytes are used, so the addresses of one IPv6 /64 network share a key.
  return "ip6:" + Text::Hex(std::span<const uint8_t>(bytes, 8)) + "/64";
}

}  // namespace Orvanta::Server
