#pragma once
// Liver volume formulas per user and calculation type: the user's copies of the
// service's defaults and the user's own, in the order they were added.
#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>
#include <vector>

#include "net/records/ar_liver_volume_formula_model.h"

namespace Orvanta::Server::FormulaStore {

// Copies the service's defaults of the type to the user, once.
void EnsureDefaults(SQLite::Database& db, const std::string& user, const std::string& type);
// Defaults first, then the user's own in the order added.
std::vector<DOs::ARLiverVolumeFormulaModel> List(SQLite::Database& db, const std::string& user,
                                                 const std::string& type);
int CountOwn(SQLite::Database& db, const std::string& user, const std::string& type);
// Stores one of the user's own formulas after every other; returns it with its new id.
DOs::ARLiverVolumeFormulaModel AddOwn(SQLite::Database& db, const std::string& user,
                                      const std::string& type, const std::string& formula);
// Changes the text of the user's formula of that type; false when there is none.
bool SetText(SQLite::Database& db, const std::string& id, const std::string& user,
             const std::string& type, const std::string& formula);
// Whether the user's formula is a default; nullopt when the user has no such formula.
std::optional<bool> IsDefault(SQLite::Database& db, const std::string& id, const std::string& user);
void Remove(SQLite::Database& db, const std::string& id, const std::string& user);
void PutDefault(SQLite::Database& db, const std::string& type, int position,
                const std::string& formula);

}  // namespace Orvanta::Server::FormulaStore
