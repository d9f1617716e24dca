/*
 * Defines the schema as numbered steps in one common text and brings a database up to the last of
 * them. UpgradeSchema first makes sure the one-row version table exists, then runs each step the
 * database lacks through the caller's SchemaLink. SpellSql turns each statement into the link's
 * dialect just before it is executed. The step list is shared, read-only data, and its versions
 * must rise from front to back, because its last entry is taken as the newest version known.
 */
#include "server/storage/schema.h"

#include <array>
#include <utility>

namespace Orvanta::Server {
namespace {

// Within a step, a table comes before those that reference it, as PostgreSQL rejects a foreign key
// to a table that does not exist yet. studies.ownerId has no foreign key, since sample studies
// store "" there and no user row would match. files.blob is indexed but not unique, so several
// file rows may name one stored file. A database already at version 1 skips this step, so a change
// to its text reaches new databases only; existing ones need a further step.
const std::vector<SchemaStep> kSteps = {
    {1,
     {
         R"sql(CREATE TABLE IF NOT EXISTS users(
      id TEXT PRIMARY KEY,
      phone TEXT NOT NULL UNIQUE,
      name TEXT NOT NULL DEFAULT '',
      role TEXT NOT NULL DEFAULT '',
      departmentID TEXT NOT NULL DEFAULT '',
      logo TEXT NOT NULL DEFAULT '',
      age INTEGER NOT NULL DEFAULT 0,
      sex INTEGER NOT NULL DEFAULT 0,
      email TEXT NOT NULL DEFAULT '',
      companyName TEXT NOT NULL DEFAULT '',
      companyAddress TEXT NOT NULL DEFAULT '',
      loginCount INTEGER NOT NULL DEFAULT 0,
      createTime TEXT NOT NULL,
      passwordHash TEXT NOT NULL))sql",
         R"sql(CREATE TABLE IF NOT EXISTS sessions(
      tokenHash {bytes} PRIMARY KEY,
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      clientId TEXT NOT NULL,
      channel TEXT NOT NULL,
      softwareId TEXT NOT NULL,
      loginTime TEXT NOT NULL,
      createdAt {int64} NOT NULL,
      expiresAt {int64} NOT NULL{row_order}))sql",
         "CREATE INDEX IF NOT EXISTS sessions_user ON sessions(userId)",
         R"sql(CREATE TABLE IF NOT EXISTS departments(
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      type TEXT NOT NULL,
      position INTEGER NOT NULL))sql",
         R"sql(CREATE TABLE IF NOT EXISTS studies(
      id INTEGER PRIMARY KEY,
      guid TEXT NOT NULL UNIQUE,
      ownerId TEXT NOT NULL,
      isDefault INTEGER NOT NULL DEFAULT 0,
      studyUID TEXT NOT NULL DEFAULT '',
      studyName TEXT NOT NULL DEFAULT '',
      patientUID TEXT NOT NULL DEFAULT '',
      patientName TEXT NOT NULL DEFAULT '',
      patientPinYin TEXT NOT NULL DEFAULT '',
      displayName TEXT NOT NULL DEFAULT '',
      patientBirthday TEXT NOT NULL DEFAULT '',
      patientSex INTEGER NOT NULL DEFAULT 0,
      checkDate TEXT NOT NULL DEFAULT '',
      createTime TEXT NOT NULL,
      createdAt {int64} NOT NULL,
      height INTEGER NOT NULL DEFAULT 0,
      weight INTEGER NOT NULL DEFAULT 0,
      lesionInfo TEXT NOT NULL DEFAULT '',
      studyType INTEGER NOT NULL,
      surgeryType INTEGER NOT NULL DEFAULT 0,
      generateInfo TEXT NOT NULL DEFAULT '',
      coverImage TEXT NOT NULL DEFAULT '',
      sourceStudyId INTEGER))sql",
         "CREATE INDEX IF NOT EXISTS studies_owner ON studies(ownerId, studyType, createdAt)",
         R"sql(CREATE TABLE IF NOT EXISTS files(
      id TEXT PRIMARY KEY,
      studyGuid TEXT NOT NULL REFERENCES studies(guid) ON DELETE CASCADE,
      position INTEGER NOT NULL,
      displayName TEXT NOT NULL DEFAULT '',
      extension TEXT NOT NULL DEFAULT '',
      blob TEXT NOT NULL,
      uploadTime TEXT NOT NULL DEFAULT '',
      fileSize INTEGER NOT NULL DEFAULT 0,
      checksum TEXT NOT NULL DEFAULT '',
      groupType INTEGER NOT NULL DEFAULT 0,
      tissueType INTEGER NOT NULL DEFAULT 0,
      level INTEGER NOT NULL DEFAULT 0,
      color TEXT,
      volume {real} NOT NULL DEFAULT 0,
      prosthesisInfo TEXT,
      lesionInfo TEXT))sql",
         "CREATE INDEX IF NOT EXISTS files_study ON files(studyGuid, position)",
         "CREATE INDEX IF NOT EXISTS files_blob ON files(blob)",
         R"sql(CREATE TABLE IF NOT EXISTS tissue_changes(
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      studyGuid TEXT NOT NULL REFERENCES studies(guid) ON DELETE CASCADE,
      body TEXT NOT NULL,
      PRIMARY KEY(userId, studyGuid)))sql",
         R"sql(CREATE TABLE IF NOT EXISTS overlays(
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      studyGuid TEXT NOT NULL REFERENCES studies(guid) ON DELETE CASCADE,
      body TEXT NOT NULL,
      PRIMARY KEY(userId, studyGuid)))sql",
         R"sql(CREATE TABLE IF NOT EXISTS default_formulas(
      type TEXT NOT NULL,
      formula TEXT NOT NULL,
      position INTEGER NOT NULL,
      PRIMARY KEY(type, position)))sql",
         R"sql(CREATE TABLE IF NOT EXISTS formulas(
      id TEXT PRIMARY KEY,
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      type TEXT NOT NULL,
      formula TEXT NOT NULL,
      isDefault INTEGER NOT NULL,
      seq {int64} NOT NULL))sql",
         "CREATE INDEX IF NOT EXISTS formulas_user ON formulas(userId, type, seq)",
         R"sql(CREATE TABLE IF NOT EXISTS feedback(
      id {serial_key},
      userId TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
      reason TEXT NOT NULL,
      createTime TEXT NOT NULL))sql",
         R"sql(CREATE TABLE IF NOT EXISTS attempts(
      seq {serial_key},
      scope TEXT NOT NULL,
      key TEXT NOT NULL,
      at {int64} NOT NULL))sql",
         "CREATE INDEX IF NOT EXISTS attempts_key ON attempts(scope, key, at)",
         "CREATE INDEX IF NOT EXISTS attempts_at ON attempts(scope, at)",
         R"sql(CREATE TABLE IF NOT EXISTS sms_codes(
      phone TEXT PRIMARY KEY,
      keyedDigest {bytes} NOT NULL,
      expiresAt {int64} NOT NULL,
      wrongTries INTEGER NOT NULL))sql",
         R"sql(CREATE TABLE IF NOT EXISTS meta(
      key TEXT PRIMARY KEY,
      value TEXT NOT NULL))sql",
     }},
};

// One placeholder, braces included, with its text in each dialect.
struct Spelling {
  std::string_view name, sqlite, postgres;
};

// SQLite keeps rows in insertion order by rowid; PostgreSQL needs a column for it.
constexpr std::array<Spelling, 5> kSpellings = {{
    {"{bytes}", "BLOB", "BYTEA"},
    {"{int64}", "INTEGER", "BIGINT"},
    {"{real}", "REAL", "DOUBLE PRECISION"},
    {"{serial_key}", "INTEGER PRIMARY KEY AUTOINCREMENT",
     "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
    {"{row_order}", "", ",\n      seq BIGINT GENERATED ALWAYS AS IDENTITY"},
}};

// UpgradeSchema keeps a single row in this table, so the first row is the version.
constexpr const char* kReadVersion = "SELECT version FROM schema_version";

}  // namespace

// The span views a constant that lives as long as the program, so callers may keep it.
std::span<const SchemaStep> SchemaSteps() {
  return kSteps;
}

// Relies on the list being non-empty and in ascending order.
int64_t LatestSchemaVersion() {
  return kSteps.back().version;
}

// Copies the text up to each placeholder, adds the dialect's spelling and goes on behind it. For
// "at {int64} NOT NULL" the brace is at 3 and the name is 7 long, so copying resumes at 10 and
// PostgreSQL gets "at BIGINT NOT NULL".
std::string SpellSql(std::string_view text, SqlDialect dialect) {
  std::string out;
  // The extra 32 bytes only spare reallocations when spellings are longer than their placeholders;
  // the string still grows as needed.
  out.reserve(text.size() + 32);
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const Spelling* found = nullptr;
    // The loop needs no early exit: every name ends in its closing brace, so none is a prefix of
    // another and at most one can match.
    for (const Spelling& s : kSpellings)
      if (text.substr(open, s.name.size()) == s.name) found = &s;
    // Every opening brace counts as a placeholder, so a statement cannot hold a literal one, for
    // instance in a default value. A misspelt name stops the upgrade here instead of reaching the
    // database.
    if (found == nullptr) throw std::logic_error("unknown placeholder in schema text");
    out.append(dialect == SqlDialect::Sqlite ? found->sqlite : found->postgres);
    at = open + found->name.size();
  }
  // Adds what follows the last placeholder, or the whole text when there was none.
  out.append(text.substr(at));
  return out;
}

SchemaTooNew::SchemaTooNew(int64_t found, int64_t known)
    : std::runtime_error("the database has schema version " + std::to_string(found) +
                         ", newer than this orvanta-server knows (" + std::to_string(known) +
                         "): run a newer orvanta-server on it") {}

// On an empty database the first transaction stores version 0, then step 1 runs and stores 1. On
// the next start 1 is found and no step's statements run.
void UpgradeSchema(SchemaLink& link, std::span<const SchemaStep> steps) {
  // With no steps the known version is 0, so any database that has had a step applied is refused.
  const int64_t known = steps.empty() ? 0 : steps.back().version;
  link.InTransaction([&] {
    link.Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    // The steps record their version with an UPDATE, which would change nothing if the row were
    // missing.
    if (!link.QueryInt(kReadVersion)) link.Exec("INSERT INTO schema_version(version) VALUES(0)");
    const int64_t found = link.QueryInt(kReadVersion).value_or(0);
    // Throwing inside the transaction rolls it back and ends the upgrade before any step is tried.
    if (found > known) throw SchemaTooNew(found, known);
  });
  // A failing step leaves the earlier ones committed, so the next start resumes at the one that
  // failed.
  for (const SchemaStep& step : steps) {
    link.InTransaction([&] {
      // Read again under the lock: another node may have applied it meanwhile.
      const int64_t found = link.QueryInt(kReadVersion).value_or(0);
      // A newer node may have upgraded the database since the check above, as the lock is released
      // between transactions.
      if (found > known) throw SchemaTooNew(found, known);
      // Leaves only the lambda: this transaction ends with nothing changed and the loop goes on to
      // the next step.
      if (found >= step.version) return;
      // The statements and the new version commit together, so a step that fails halfway is not
      // recorded as applied.
      for (std::string_view statement : step.statements)
        link.Exec(SpellSql(statement, link.Dialect()));
      // The version is one of the service's own numbers, not outside input.
      link.Exec("UPDATE schema_version SET version = " + std::to_string(step.version));
    });
  }
}

}  // namespace Orvanta::Server
