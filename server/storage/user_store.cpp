/*
 * Reads and writes account rows for the service, with a single row reader behind both lookups. The
 * reader and the insert depend on the order of one shared column list, so a new column has to be
 * added in all three places. Each function works on the connection it is given and opens no
 * transaction; picking an id and inserting the account, or counting a sign-in and reading the
 * count, hold together only inside the caller's write transaction.
 */
#include "server/storage/user_store.h"

#include "server/auth/random.h"

#include "server/storage/database.h"

namespace Orvanta::Server::UserStore {
namespace {

constexpr const char* kColumns =
    "id, phone, name, role, departmentID, logo, age, sex, email, companyName, companyAddress, "
    "loginCount, createTime, passwordHash";

// Expects a bound statement that selects kColumns, and looks at the first row only.
std::optional<UserRow> One(SQLite::Statement& q) {
  if (!q.executeStep()) return std::nullopt;
  UserRow row;
  DOs::UserLoginInfo& u = row.info;
  u.id = q.getColumn(0).getString();
  u.phone = q.getColumn(1).getString();
  u.name = q.getColumn(2).getString();
  u.role = q.getColumn(3).getString();
  u.departmentID = q.getColumn(4).getString();
  u.logo = q.getColumn(5).getString();
  u.age = q.getColumn(6).getInt();
  u.sex = q.getColumn(7).getInt();
  u.email = q.getColumn(8).getString();
  u.companyName = q.getColumn(9).getString();
  u.companyAddress = q.getColumn(10).getString();
  u.loginCount = q.getColumn(11).getInt();
  // Text that does not parse gives the minimum date instead of failing the lookup, so the account
  // stays readable.
  u.createTime = DateTime::Parse(q.getColumn(12).getString()).value_or(DateTime::Min());
  row.passwordHash = q.getColumn(13).getString();
  return row;
}

}  // namespace

std::optional<UserRow> ById(SQLite::Database& db, const std::string& id) {
  Prepared q(db, std::string("SELECT ") + kColumns + " FROM users WHERE id = ?");
  q->bind(1, id);
  return One(*q);
}

std::optional<UserRow> ByPhone(SQLite::Database& db, const std::string& phone) {
  Prepared q(db, std::string("SELECT ") + kColumns + " FROM users WHERE phone = ?");
  q->bind(1, phone);
  return One(*q);
}

bool PhoneTaken(SQLite::Database& db, const std::string& phone) {
  Prepared q(db, "SELECT 1 FROM users WHERE phone = ?");
  q->bind(1, phone);
  return q->executeStep();
}

// Tries random ids until no account has one. The id is not reserved, so the insert should follow
// in the same transaction.
std::string NewId(SQLite::Database& db) {
  Prepared q(db, "SELECT 1 FROM users WHERE id = ?");
  for (;;) {
    std::string id = Random::UserId();
    q->reset();
    q->bind(1, id);
    if (!q->executeStep()) return id;
  }
}

// Absent optionals are stored as empty text, so an account read back has these members set, though
// possibly empty.
void Insert(SQLite::Database& db, const UserRow& row) {
  const DOs::UserLoginInfo& u = row.info;
  Prepared q(db, std::string("INSERT INTO users(") + kColumns +
                     ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  q->bind(1, u.id.value_or(""));
  q->bind(2, u.phone.value_or(""));
  q->bind(3, u.name.value_or(""));
  q->bind(4, u.role.value_or(""));
  q->bind(5, u.departmentID.value_or(""));
  q->bind(6, u.logo.value_or(""));
  q->bind(7, u.age);
  q->bind(8, u.sex);
  q->bind(9, u.email.value_or(""));
  q->bind(10, u.companyName.value_or(""));
  q->bind(11, u.companyAddress.value_or(""));
  q->bind(12, u.loginCount);
  q->bind(13, u.createTime.ToString());
  q->bind(14, row.passwordHash);
  q->exec();
}

// The update comes first so that the count read includes this sign-in: a stored 4 becomes 5 and 5
// is returned. An unknown id changes nothing and gives 0.
int32_t CountLogin(SQLite::Database& db, const std::string& id) {
  Prepared update(db, "UPDATE users SET loginCount = loginCount + 1 WHERE id = ?");
  update->bind(1, id);
  update->exec();
  Prepared q(db, "SELECT loginCount FROM users WHERE id = ?");
  q->bind(1, id);
  return q->executeStep() ? q->getColumn(0).getInt() : 0;
}

void SetPasswordHash(SQLite::Database& db, const std::string& id, const std::string& hash) {
  Prepared q(db, "UPDATE users SET passwordHash = ? WHERE id = ?");
  q->bind(1, hash);
  q->bind(2, id);
  q->exec();
}

// An absent member is bound as NULL, and coalesce then falls back to the column's present value.
// Empty text is not NULL, so it does clear a field.
void UpdateProfile(SQLite::Database& db, const std::string& id,
                   const std::optional<std::string>& name, const std::optional<std::string>& email,
                   const std::optional<std::string>& companyName,
                   const std::optional<std::string>& companyAddress) {
  Prepared q(db,
             "UPDATE users SET name = coalesce(?, name), email = coalesce(?, email), "
             "companyName = coalesce(?, companyName), companyAddress = coalesce(?, "
             "companyAddress) WHERE id = ?");
  int index = 1;
  // This order has to match the first four placeholders; the id is the fifth.
  for (const auto* value : {&name, &email, &companyName, &companyAddress}) {
    if (*value)
      q->bind(index, **value);
    else
      q->bind(index);
    ++index;
  }
  q->bind(5, id);
  q->exec();
}

void AddFeedback(SQLite::Database& db, const std::string& id, const std::string& reason,
                 const std::string& createTime) {
  Prepared q(db, "INSERT INTO feedback(userId, reason, createTime) VALUES(?, ?, ?)");
  q->bind(1, id);
  q->bind(2, reason);
  q->bind(3, createTime);
  q->exec();
}

void Delete(SQLite::Database& db, const std::string& id) {
  Prepared q(db, "DELETE FROM users WHERE id = ?");
  q->bind(1, id);
  q->exec();
}

}  // namespace Orvanta::Server::UserStore
