/*
 * Lists the departments in display order and writes single entries. The position given to Put only
 * steers the sorting in List and is not returned; equal positions fall back to the id.
 */
#include "server/storage/department_store.h"

#include "server/storage/database.h"

namespace Orvanta::Server::DepartmentStore {

std::vector<DOs::DepartmentInfo> List(SQLite::Database& db) {
  std::vector<DOs::DepartmentInfo> out;
  Prepared q(db, "SELECT id, name, type FROM departments ORDER BY position, id");
  while (q->executeStep()) {
    DOs::DepartmentInfo d;
    d.id = q->getColumn(0).getString();
    d.name = q->getColumn(1).getString();
    d.type = q->getColumn(2).getString();
    out.push_back(std::move(d));
  }
  return out;
}

void Put(SQLite::Database& db, const DOs::DepartmentInfo& department, int position) {
  // OR REPLACE deletes a row that conflicts on a unique key before inserting, so each column must
  // be supplied again; absent fields are stored as empty text, not NULL.
  Prepared q(db, "INSERT OR REPLACE INTO departments(id, name, type, position) VALUES(?, ?, ?, ?)");
  q->bind(1, department.id.value_or(""));
  q->bind(2, department.name.value_or(""));
  q->bind(3, department.type.value_or(""));
  q->bind(4, position);
  q->exec();
}

}  // namespace Orvanta::Server::DepartmentStore
