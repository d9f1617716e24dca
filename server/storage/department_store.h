#pragma once
// The department tabs, in their fixed order.
#include <SQLiteCpp/SQLiteCpp.h>

#include <vector>

#include "net/records/model_info.h"

namespace Orvanta::Server::DepartmentStore {

std::vector<DOs::DepartmentInfo> List(SQLite::Database& db);
// Stores or replaces the department at its position.
void Put(SQLite::Database& db, const DOs::DepartmentInfo& department, int position);

}  // namespace Orvanta::Server::DepartmentStore
