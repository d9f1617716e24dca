/*
 * Stores sessions in the SQLite sessions table and looks them up by token digest or by user. Each
 * function runs one statement on the connection it is given and opens no transaction, so grouping
 * several calls is up to the caller. The caller also passes in the current time, in the same unix
 * microseconds as the stored expiry.
 */
#include "server/storage/session_store.h"

#include "server/storage/database.h"

namespace Orvanta::Server::SessionStore {
namespace {

void BindDigest(SQLite::Statement& statement, int index, const std::vector<uint8_t>& digest) {
  statement.bind(index, digest.data(), static_cast<int>(digest.size()));
}

}  // namespace

// The digest is the primary key, so inserting one that is already stored throws.
void Insert(SQLite::Database& db, const SessionRow& s) {
  Prepared insert(db,
                  "INSERT INTO sessions(tokenHash, userId, clientId, channel, softwareId, "
                  "loginTime, createdAt, expiresAt) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  BindDigest(*insert, 1, s.tokenDigest);
  insert->bind(2, s.userId);
  insert->bind(3, s.clientId);
  insert->bind(4, s.channel);
  insert->bind(5, s.softwareId);
  insert->bind(6, s.loginTime);
  insert->bind(7, s.createdAt);
  insert->bind(8, s.expiresAt);
  insert->exec();
}

// A session whose expiry equals now is already over: with expiresAt 1000 and now 1000 it is
// deleted here, and UserOf and Live, which ask for a later expiry, skip it.
void DeleteExpiredBy(SQLite::Database& db, int64_t now) {
  Prepared expired(db, "DELETE FROM sessions WHERE expiresAt <= ?");
  expired->bind(1, now);
  expired->exec();
}

// Checks the expiry itself, so an expired row that has not been deleted yet still gives nullopt.
std::optional<std::string> UserOf(SQLite::Database& db, const std::vector<uint8_t>& digest,
                                  int64_t now) {
  Prepared query(db, "SELECT userId FROM sessions WHERE tokenHash = ? AND expiresAt > ?");
  BindDigest(*query, 1, digest);
  query->bind(2, now);
  if (!query->executeStep()) return std::nullopt;
  return query->getColumn(0).getString();
}

// An unknown digest matches no row and is not an error.
void Delete(SQLite::Database& db, const std::vector<uint8_t>& digest) {
  Prepared remove(db, "DELETE FROM sessions WHERE tokenHash = ?");
  BindDigest(*remove, 1, digest);
  remove->exec();
}

void DeleteOf(SQLite::Database& db, const std::string& userId,
              const std::optional<std::vector<uint8_t>>& keep) {
  if (keep) {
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

// Oldest first; rowid settles the order of sessions created in the same microsecond.
std::vector<SignIn> Live(SQLite::Database& db, const std::string& userId, int64_t now) {
  std::vector<SignIn> out;
  Prepared query(db,
                 "SELECT clientId, loginTime FROM sessions WHERE userId = ? AND "
                 "expiresAt > ? ORDER BY createdAt, rowid");
  query->bind(1, userId);
  query->bind(2, now);
  while (query->executeStep())
    out.push_back({query->getColumn(0).getString(), query->getColumn(1).getString()});
  return out;
}

}  // namespace Orvanta::Server::SessionStore
