#pragma once
// Access tokens: 256 random bits handed to the client once, stored only as their
// BLAKE2b digest, valid until they expire, the client logs out, or the password of the
// account changes.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/clock.h"
#include "server/storage/storage.h"

namespace Orvanta::Server {

class TokenStore {
 public:
  TokenStore(Storage& storage, const Clock& clock, std::chrono::seconds lifetime);

  // Inside the caller's write transaction: a new session for the user; returns the
  // token (64 lowercase hex digits).
  std::string Issue(StorageSession& s, const std::string& userId, const std::string& clientId,
                    const std::string& channel, const std::string& softwareId);
  // The user of a live token; nullopt for a malformed, unknown or expired token.
  std::optional<std::string> Resolve(std::string_view token);
  void Revoke(std::string_view token);
  // Inside the caller's write transaction: ends every session of the user, except the
  // one of `keep` when given.
  void RevokeAll(StorageSession& s, const std::string& userId,
                 std::optional<std::string_view> keep = std::nullopt);
  // The user's live sessions, oldest sign-in first.
  std::vector<SignIn> Active(const std::string& userId);

  static bool WellFormed(std::string_view token);

 private:
  Storage& storage_;
  const Clock& clock_;
  std::chrono::seconds lifetime_;
};

}  // namespace Orvanta::Server
