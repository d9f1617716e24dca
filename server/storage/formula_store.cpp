/*
 * Keeps the users' formulas in the formulas table and the service's templates in default_formulas.
 * EnsureDefaults copies the templates of one type to a user, and List then returns those copies
 * ahead of the user's own rows. One seq counter, taken from the largest stored value, orders the
 * rows of all users. Lookups and changes by id also match the user, so an id that belongs to
 * someone else finds nothing.
 */
#include "server/storage/formula_store.h"

#include "server/auth/random.h"

#include "server/storage/database.h"

namespace Orvanta::Server::FormulaStore {
namespace {

// On an empty table max is NULL and coalesce makes the result 1; with 7 as the largest seq it
// gives 8. The number is not reserved, so it must be used before another row is added.
int64_t NextSeq(SQLite::Database& db) {
  Prepared q(db, "SELECT coalesce(max(seq), 0) + 1 FROM formulas");
  q->executeStep();
  return q->getColumn(0).getInt64();
}

void Insert(SQLite::Statement& insert, const std::string& id, const std::string& user,
            const std::string& type, const std::string& formula, int64_t seq) {
  // One statement serves several rows, and SQLite refuses new bindings on a statement that has run
  // until it is reset.
  insert.reset();
  insert.bind(1, id);
  insert.bind(2, user);
  insert.bind(3, type);
  insert.bind(4, formula);
  insert.bind(5, seq);
  insert.exec();
}

}  // namespace

void EnsureDefaults(SQLite::Database& db, const std::string& user, const std::string& type) {
  Prepared have(db, "SELECT 1 FROM formulas WHERE userId = ? AND type = ? AND isDefault = 1");
  have->bind(1, user);
  have->bind(2, type);
  // One default row of this type is enough to stop, so templates added later do not reach this
  // user. With no templates nothing is inserted, and the next call looks again.
  if (have->executeStep()) return;
  Prepared defaults(db, "SELECT formula FROM default_formulas WHERE type = ? ORDER BY position");
  defaults->bind(1, type);
  Prepared insert(db,
                  "INSERT INTO formulas(id, userId, type, formula, isDefault, seq) "
                  "VALUES(?, ?, ?, ?, 1, ?)");
  // Read once and counted on in the loop: three templates after a largest seq of 7 get 8, 9 and
  // 10, which keeps the template order in List.
  int64_t seq = NextSeq(db);
  while (defaults->executeStep())
    Insert(*insert, Random::Guid(), user, type, defaults->getColumn(0).getString(), seq++);
}

std::vector<DOs::ARLiverVolumeFormulaModel> List(SQLite::Database& db, const std::string& user,
                                                 const std::string& type) {
  Prepared q(db,
             "SELECT id, formula, isDefault FROM formulas WHERE userId = ? AND type = ? "
             "ORDER BY isDefault DESC, seq");
  q->bind(1, user);
  q->bind(2, type);
  std::vector<DOs::ARLiverVolumeFormulaModel> out;
  while (q->executeStep()) {
    DOs::ARLiverVolumeFormulaModel m;
    m.id = q->getColumn(0).getString();
    m.userId = user;
    m.type = type;
    m.formula = q->getColumn(1).getString();
    m.isDefault = q->getColumn(2).getInt();
    out.push_back(std::move(m));
  }
  return out;
}

int CountOwn(SQLite::Database& db, const std::string& user, const std::string& type) {
  Prepared q(db,
             "SELECT count(*) FROM formulas WHERE userId = ? AND type = ? AND "
             "isDefault = 0");
  q->bind(1, user);
  q->bind(2, type);
  q->executeStep();
  return q->getColumn(0).getInt();
}

DOs::ARLiverVolumeFormulaModel AddOwn(SQLite::Database& db, const std::string& user,
                                      const std::string& type, const std::string& formula) {
  DOs::ARLiverVolumeFormulaModel m;
  m.id = Random::Guid();
  m.userId = user;
  m.type = type;
  m.formula = formula;
  m.isDefault = 0;
  Prepared insert(db,
                  "INSERT INTO formulas(id, userId, type, formula, isDefault, seq) "
                  "VALUES(?, ?, ?, ?, 0, ?)");
  Insert(*insert, *m.id, user, type, formula, NextSeq(db));
  return m;
}

bool SetText(SQLite::Database& db, const std::string& id, const std::string& user,
             const std::string& type, const std::string& formula) {
  Prepared update(db,
                  "UPDATE formulas SET formula = ? WHERE id = ? AND userId = ? AND "
                  "type = ?");
  update->bind(1, formula);
  update->bind(2, id);
  update->bind(3, user);
  update->bind(4, type);
  // The count is of matched rows, so storing the same text again still gives true. isDefault is
  // not tested, so a user's copy of a default can be changed too.
  return update->exec() > 0;
}

std::optional<bool> IsDefault(SQLite::Database& db, const std::string& id,
                              const std::string& user) {
  Prepared q(db, "SELECT isDefault FROM formulas WHERE id = ? AND userId = ?");
  q->bind(1, id);
  q->bind(2, user);
  if (!q->executeStep()) return std::nullopt;
  return q->getColumn(0).getInt() != 0;
}

void Remove(SQLite::Database& db, const std::string& id, const std::string& user) {
  Prepared remove(db, "DELETE FROM formulas WHERE id = ? AND userId = ?");
  remove->bind(1, id);
  remove->bind(2, user);
  remove->exec();
}

void PutDefault(SQLite::Database& db, const std::string& type, int position,
                const std::string& formula) {
  Prepared q(db,
             "INSERT OR REPLACE INTO default_formulas(type, formula, position) VALUES(?, ?, ?)");
  q->bind(1, type);
  q->bind(2, formula);
  q->bind(3, position);
  q->exec();
}

}  // namespace Orvanta::Server::FormulaStore
