#include "server/auth/token_store.h"

#include "server/auth/random.h"
#include "server/time_util.h"

#include "server/storage/database.h"

namespace Orvanta::Server {
namespace {

void BindDigest(SQLite::Statement& statement, int index, std::string_view token) {
  const std::vector<uint8_t> digest = TokenDigest(token);
  statement.bind(index, digest.data(), static_cast<int>(digest.size()));
}

}  // namespace

TokenStore::TokenStore(Database& database, const Clock& clock, std::chrono::seconds lifetime)
    : database_(database), clock_(clock), lifetime_(lifetime) {}

bool TokenStore::WellFormed(std::string_view token) {
  if (token.size() != 64) return false;
  for (const char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string TokenStore::Issue(SQLite::Database& db, const std::string& userId,
                              const std::string& clientId, const std::string& channel,
                              const std::string& softwareId) {
  const TimePoint now = clock_.Now();
  Prepared expired(db, "DELETE FROM sessions WHERE expiresAt <= ?");
  expired->bind(1, static_cast<int64_t>(UnixMicros(now)));
  expired->exec();
  const std::string token = Random::Hex(32);
  Prepared insert(db,
                  "INSERT INTO sessions(tokenHash, userId, clientId, channel, softwareId, "
                  "loginTime, createdAt, expiresAt) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  BindDigest(*insert, 1, token);
  insert->bind(2, userId);
  insert->bind(3, clientId);
  insert->bind(4, channel);
  insert->bind(5, softwareId);
  insert->bind(6, LocalDateTime(now).ToString());
  insert->bind(7, static_cast<int64_t>(UnixMicros(now)));
  insert->bind(8, static_cast<int64_t>(UnixMicros(now + lifetime_)));
  insert->exec();
  return token;
}

std::optional<std::string> TokenStore::Resolve(std::string_view token) {
  if (!WellFormed(token)) return std::nullopt;
  const int64_t now = UnixMicros(clock_.Now());
  return database_.Read([&](SQLite::Database& db) -> std::optional<std::string> {
    Prepared query(db, "SELECT userId FROM sessions WHERE tokenHash = ? AND expiresAt > ?");
    BindDigest(*query, 1, token);
    query->bind(2, now);
    if (!query->executeStep()) return std::nullopt;
    return query->getColumn(0).getString();
  });
}

void TokenStore::Revoke(std::string_view token) {
  if (!WellFormed(token)) return;
  database_.Write([&](SQLite::Database& db) {
    Prepared remove(db, "DELETE FROM sessions WHERE tokenHash = ?");
    BindDigest(*remove, 1, token);
    remove->exec();
  });
}

void TokenStore::RevokeAll(SQLite::Database& db, const std::string& userId,
                           std::optional<std::string_view> keep) {
  if (keep && WellFormed(*keep)) {
    Prepared remove(db, "DELETE FROM sessions WHERE userId = ? AND tokenHash <> ?");
    remove->bind(1, userId);
    BindDigest(*remove, 2, *keep);
    remove->exec();
  } else {
    Prepared remove(db, "DELETE FROM sessions WHERE userId = ?");
    remove->bind(1, userId);
    remove->exec();
  }
}

std::vector<SignIn> TokenStore::Active(const std::string& userId) {
  const int64_t now = UnixMicros(clock_.Now());
  return database_.Read([&](SQLite::Database& db) {
    std::vector<SignIn> out;
    Prepared query(db,
                   "SELECT clientId, loginTime FROM sessions WHERE userId = ? AND "
                   "expiresAt > ? ORDER BY createdAt, rowid");
    query->bind(1, userId);
    query->bind(2, now);
    while (query->executeStep())
      out.push_back({query->getColumn(0).getString(), query->getColumn(1).getString()});
    return out;
  });
}

}  // namespace Orvanta::Server
