/*
 * Declares the functions that add, find and end sessions; callers supply the connection and the
 * current time, and a session counts as live only while its expiry is later than that time.
 */
#pragma once
// Signed-in sessions in the SQLite database, keyed by the digest of their token.
#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>
#include <vector>

#include "server/storage/rows.h"

namespace Orvanta::Server::SessionStore {

void Insert(SQLite::Database& db, const SessionRow& session);
void DeleteExpiredBy(SQLite::Database& db, int64_t now);
std::optional<std::string> UserOf(SQLite::Database& db, const std::vector<uint8_t>& digest,
                                  int64_t now);
void Delete(SQLite::Database& db, const std::vector<uint8_t>& digest);
// Without a digest to keep, all of the user's sessions end.
void DeleteOf(SQLite::Database& db, const std::string& userId,
              const std::optional<std::vector<uint8_t>>& keep);
std::vector<SignIn> Live(SQLite::Database& db, const std::string& userId, int64_t now);

}  // namespace Orvanta::Server::SessionStore
