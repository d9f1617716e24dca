/*
 * Issues, resolves and revokes access tokens kept in the session table. Only a digest is stored,
 * so each lookup hashes the offered token again and searches by that. Issue and RevokeAll work in
 * a session the caller has opened, while Resolve, Revoke and Active open their own.
 */
#include "server/auth/token_store.h"

#include "server/auth/random.h"
#include "server/time_util.h"

namespace Orvanta::Server {

TokenStore::TokenStore(Storage& storage, const Clock& clock, std::chrono::seconds lifetime)
    : storage_(storage), clock_(clock), lifetime_(lifetime) {}

// Accepts exactly what Issue produces, 32 bytes as 64 lowercase hex digits, so other input is
// turned away before any hashing or database work.
bool TokenStore::WellFormed(std::string_view token) {
  if (token.size() != 64) return false;
  for (const char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string TokenStore::Issue(StorageSession& s, const std::string& userId,
                              const std::string& clientId, const std::string& channel,
                              const std::string& softwareId) {
  const TimePoint now = clock_.Now();
  // Expired rows are cleared at each sign-in, using the same instant that dates the new row.
  s.DeleteSessionsExpiredBy(UnixMicros(now));
  const std::string token = Random::Hex(32);
  SessionRow row;
  row.tokenDigest = TokenDigest(token);
  row.userId = userId;
  row.clientId = clientId;
  row.channel = channel;
  row.softwareId = softwareId;
  row.loginTime = LocalDateTime(now).ToString();
  row.createdAt = UnixMicros(now);
  row.expiresAt = UnixMicros(now + lifetime_);
  s.InsertSession(row);
  // The plain token exists only in this return value; it cannot be recovered from the row.
  return token;
}

std::optional<std::string> TokenStore::Resolve(std::string_view token) {
  if (!WellFormed(token)) return std::nullopt;
  const int64_t now = UnixMicros(clock_.Now());
  const std::vector<uint8_t> digest = TokenDigest(token);
  return storage_.Read([&](StorageSession& s) { return s.SessionUser(digest, now); });
}

void TokenStore::Revoke(std::string_view token) {
  if (!WellFormed(token)) return;
  const std::vector<uint8_t> digest = TokenDigest(token);
  storage_.Write([&](StorageSession& s) { s.DeleteSession(digest); });
}

void TokenStore::RevokeAll(StorageSession& s, const std::string& userId,
                           std::optional<std::string_view> keep) {
  std::optional<std::vector<uint8_t>> kept;
  // A malformed `keep` counts as none given, so no session is spared.
  if (keep && WellFormed(*keep)) kept = TokenDigest(*keep);
  s.DeleteSessionsOf(userId, kept);
}

std::vector<SignIn> TokenStore::Active(const std::string& userId) {
  const int64_t now = UnixMicros(clock_.Now());
  return storage_.Read([&](StorageSession& s) { return s.LiveSessions(userId, now); });
}

}  // namespace Orvanta::Server
