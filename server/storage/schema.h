#pragma once
// The one schema of both backends: numbered steps, each applied once and in order at
// start-up, each in a transaction of its own that also records it in `schema_version`.
// A database without that table (made before it existed) starts at step 0; every table
// of step 1 is created only when missing, so its rows stay. A database whose version is
// beyond the last step was made by a newer service, which this one refuses to run on.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta::Server {

enum class SqlDialect { Sqlite, Postgres };

struct SchemaStep {
  int64_t version;
  // Statements in the common text: "{bytes}", "{int64}", "{real}", "{serial_key}" and
  // "{row_order}" stand for what the dialects spell differently.
  std::vector<std::string_view> statements;
};

// The service's steps, oldest first.
std::span<const SchemaStep> SchemaSteps();
int64_t LatestSchemaVersion();

// The statement in the dialect's spelling.
std::string SpellSql(std::string_view text, SqlDialect dialect);

// Thrown for a database made by a newer service.
class SchemaTooNew : public std::runtime_error {
 public:
  SchemaTooNew(int64_t found, int64_t known);
};

// One backend's side of an upgrade.
class SchemaLink {
 public:
  virtual ~SchemaLink() = default;
  virtual SqlDialect Dialect() const = 0;
  // Runs fn in one transaction that holds the lock every writer of the database takes
  // (so that two nodes starting at once apply each step once); commits when fn returns
  // and rolls back when it throws.
  virtual void InTransaction(const std::function<void()>& fn) = 0;
  virtual void Exec(const std::string& sql) = 0;
  // The first column of the first row, nullopt when there is no row.
  virtual std::optional<int64_t> QueryInt(const std::string& sql) = 0;
};

// Applies the steps the database lacks; throws SchemaTooNew before changing anything
// when it is beyond the last of them.
void UpgradeSchema(SchemaLink& link, std::span<const SchemaStep> steps);

}  // namespace Orvanta::Server
