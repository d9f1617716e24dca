#pragma once
// Accounts in the service database.
#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>

#include "server/storage/rows.h"

namespace Orvanta::Server {

namespace UserStore {

std::optional<UserRow> ById(SQLite::Database& db, const std::string& id);
std::optional<UserRow> ByPhone(SQLite::Database& db, const std::string& phone);
bool PhoneTaken(SQLite::Database& db, const std::string& phone);
// A fresh id that no account has.
std::string NewId(SQLite::Database& db);
void Insert(SQLite::Database& db, const UserRow& user);
// Counts one more sign-in and returns the new count.
int32_t CountLogin(SQLite::Database& db, const std::string& id);
void SetPasswordHash(SQLite::Database& db, const std::string& id, const std::string& hash);
void UpdateProfile(SQLite::Database& db, const std::string& id,
                   const std::optional<std::string>& name, const std::optional<std::string>& email,
                   const std::optional<std::string>& companyName,
                   const std::optional<std::string>& companyAddress);
void AddFeedback(SQLite::Database& db, const std::string& id, const std::string& reason,
                 const std::string& createTime);
// Removes the account with its sessions, formulas, edits, overlays and feedback.
void Delete(SQLite::Database& db, const std::string& id);

}  // namespace UserStore
}  // namespace Orvanta::Server
