/*
 * Runs the app's SQLite access through one connection, with SQL text and values kept apart. The
 * constructor puts a packaged database in place if no file exists yet, then opens it in WAL mode.
 * Typed operations in the header call EnsureTable before their statement, so tables and missing
 * columns appear on first use. Statements then pass through CheckSingleStatement and Bind before
 * they run, and query results reach the caller as a Row over the live statement. Configure has to
 * precede the first call of Default, which creates the shared instance.
 */
#include "store/arab.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/log/log.h"
#include "core/text/text.h"

namespace Orvanta::Utilities {
namespace {

namespace fs = std::filesystem;

// A function-local static is built on first call, so this works even when called while other
// globals are still being initialised.
std::optional<ArabOptions>& ConfiguredOptions() {
  static std::optional<ArabOptions> options;
  return options;
}

std::unique_ptr<Arab>& DefaultInstance() {
  static std::unique_ptr<Arab> instance;
  return instance;
}

// Copies through a temporary file so that a crash never leaves a half database that
// would later be opened as if whole.
void CopyPackagedDatabase(const fs::path& from, const fs::path& to) {
  fs::path temp = to;
  // The temporary file sits beside the target, so the rename stays within one file system and
  // needs no second copy.
  temp += ".tmp";
  std::error_code ec;
  // Overwriting is allowed because an interrupted earlier run may have left its temporary file
  // behind.
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) {
    fs::remove(temp);
    throw std::runtime_error("cannot copy the packaged database: " + ec.message());
  }
}

// sqlite3_prepare compiles only the first statement of a text; anything after it would
// be dropped silently, so such a text is refused instead.
void CheckSingleStatement(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
  // Finalizing before the result is checked avoids a leak on both paths; after a failed prepare
  // the pointer is null, which SQLite accepts.
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) throw SQLite::Exception(db, rc);
  // tail points just past the first statement and its semicolon. "DELETE FROM t; " passes because
  // a space is left, while a second statement, or even a trailing comment, is refused.
  for (const char* p = tail; p != nullptr && *p != '\0'; ++p) {
    if (!std::isspace(static_cast<unsigned char>(*p))) {
      throw std::invalid_argument("SQL text holds more than one statement");
    }
  }
}

// Requires exactly one value for each placeholder, since SQLite would silently treat an unbound
// one as NULL. Indexes start at 1, so args[0] goes to the first "?".
void Bind(SQLite::Statement& statement, const SqlArgs& args) {
  if (statement.getBindParameterCount() != static_cast<int>(args.size())) {
    throw std::invalid_argument(
        "the condition has " + std::to_string(statement.getBindParameterCount()) +
        " placeholders but " + std::to_string(args.size()) + " values were given");
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::nullptr_t>) {
            // Calling bind with just an index binds NULL.
            statement.bind(index);
          } else if constexpr (std::is_same_v<V, Blob>) {
            statement.bind(index, v.data(), static_cast<int>(v.size()));
          } else {
            statement.bind(index, v);
          }
        },
        args[i].Get());
  }
}

}  // namespace

// Adds a fraction just when there is one, padded to six digits: 5000 microseconds become
// ".005000". The buffer of 8 holds the dot, six digits and the terminator.
std::string DateTimeToColumnText(const DateTime& value) {
  std::string text = value.ToString();
  if (const int micros = value.Microsecond(); micros != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%06d", micros);
    text += fraction;
  }
  return text;
}

int Row::ColumnCount() const {
  return statement_.getColumnCount();
}
bool Row::IsNull(int column) const {
  return statement_.getColumn(column).isNull();
}
int64_t Row::Int64(int column) const {
  return statement_.getColumn(column).getInt64();
}
double Row::Double(int column) const {
  return statement_.getColumn(column).getDouble();
}
std::string Row::Text(int column) const {
  return statement_.getColumn(column).getString();
}
// Copies the bytes out, because SQLite's pointer is valid just until the statement moves on. A
// NULL column and an empty blob both have a null pointer and both come back as an empty Blob.
Blob Row::Bytes(int column) const {
  const auto value = statement_.getColumn(column);
  const auto* data = static_cast<const uint8_t*>(value.getBlob());
  const int size = value.getBytes();
  return data == nullptr ? Blob{} : Blob(data, data + size);
}

namespace detail {
void BadColumn(std::string_view table, std::string_view column, std::string_view reason) {
  throw std::runtime_error(std::string(table) + "." + std::string(column) + ": " +
                           std::string(reason));
}
}  // namespace detail

Arab::Arab(ArabOptions options) {
  if (options.dataDirectory.empty()) {
    throw std::runtime_error("no persistent data directory for the database");
  }
  path_ = options.dataDirectory + "/" + std::string(DatabaseName);

  std::error_code ec;
  // The packaged database is considered just when no file exists, so data already stored is not
  // overwritten. Without one, OPEN_CREATE below starts an empty database.
  if (!fs::exists(path_, ec)) {
    Log::Debug("Database not in Persistent path");
    if (!options.packagedDatabase.empty() && fs::is_regular_file(options.packagedDatabase, ec)) {
      CopyPackagedDatabase(options.packagedDatabase, path_);
      Log::Debug("Database written");
    }
  }

  connection_ =
      std::make_unique<SQLite::Database>(path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  connection_->setBusyTimeout(2000);
  const std::string mode = connection_->execAndGet("PRAGMA journal_mode=WAL").getString();
  if (Text::ToLowerAscii(mode) != "wal") {
    Log::Error("Database: WAL mode not available, journal mode is " + mode);
  }
}

// Defined here because the header just forward-declares SQLite::Database, and destroying the
// unique_ptr needs the complete type.
Arab::~Arab() = default;

void Arab::Configure(ArabOptions options) {
  // An open instance would not pick up new options, so a late call fails loudly.
  if (DefaultInstance()) throw std::logic_error("Arab::Configure after the database was opened");
  ConfiguredOptions() = std::move(options);
}

Arab& Arab::Default() {
  auto& instance = DefaultInstance();
  if (!instance) {
    const auto& options = ConfiguredOptions();
    if (!options) throw std::logic_error("Arab::Default used before Arab::Configure");
    // If opening throws, instance stays empty and the next call tries again.
    instance = std::make_unique<Arab>(*options);
  }
  return *instance;
}

SQLite::Database& Arab::Connection() {
  return *connection_;
}

// Creates the table and adds columns that the schema has but the file lacks; existing columns are
// neither changed nor dropped. Names are compared in lower case because SQLite ignores ASCII case
// in column names.
void Arab::EnsureTable(const TableSchema& table) {
  if (tableMap_.contains(table.name)) return;
  // IMMEDIATE takes the write lock at the start, so no other connection can alter the table
  // between reading its columns and adding to them.
  SQLite::Transaction transaction(*connection_, SQLite::TransactionBehavior::IMMEDIATE);
  connection_->exec(CreateTableSql(table));

  std::set<std::string> existing;
  SQLite::Statement info(*connection_, "PRAGMA table_info(" + QuoteIdentifier(table.name) + ")");
  while (info.executeStep()) existing.insert(Text::ToLowerAscii(info.getColumn(1).getString()));
  for (const auto& column : table.columns) {
    if (!existing.contains(Text::ToLowerAscii(column.name))) {
      connection_->exec(AddColumnSql(table, column));
    }
  }
  transaction.commit();
  // Recorded after the commit, so a failed attempt is rolled back and tried again on the next use.
  tableMap_.insert(table.name);
}

int Arab::Execute(const std::string& sql, const SqlArgs& args) {
  CheckSingleStatement(connection_->getHandle(), sql);
  SQLite::Statement statement(*connection_, sql);
  Bind(statement, args);
  return statement.exec();
}

int Arab::ExecuteEach(const std::string& sql, size_t count,
                      const std::function<SqlArgs(size_t)>& argsOf) {
  CheckSingleStatement(connection_->getHandle(), sql);
  // SQLite does not nest transactions, so the table must be ensured before this point and argsOf
  // must not start another. An exception leaves without a commit, and the destructor rolls back
  // all rows.
  SQLite::Transaction transaction(*connection_, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement statement(*connection_, sql);
  int changed = 0;
  for (size_t i = 0; i < count; ++i) {
    Bind(statement, argsOf(i));
    changed += statement.exec();
    // A statement that has run must be reset before it can take new values and run again.
    statement.reset();
    statement.clearBindings();
  }
  transaction.commit();
  return changed;
}

bool Arab::Exists(const std::string& sql, const SqlArgs& args) {
  CheckSingleStatement(connection_->getHandle(), sql);
  SQLite::Statement statement(*connection_, sql);
  Bind(statement, args);
  return statement.executeStep();
}

int64_t Arab::ScalarInt(const std::string& sql, const SqlArgs& args) {
  CheckSingleStatement(connection_->getHandle(), sql);
  SQLite::Statement statement(*connection_, sql);
  Bind(statement, args);
  // A query without rows counts as 0, the same result a NULL value gives.
  if (!statement.executeStep()) return 0;
  return statement.getColumn(0).getInt64();
}

void Arab::ForEachRow(const std::string& sql, const SqlArgs& args,
                      const std::function<void(const Row&)>& onRow) {
  CheckSingleStatement(connection_->getHandle(), sql);
  SQLite::Statement statement(*connection_, sql);
  Bind(statement, args);
  // One Row serves the whole loop and shows whichever row the statement is on, so the callback
  // must copy what it wants to keep.
  const Row row(statement);
  while (statement.executeStep()) onRow(row);
}

// Moves the key behind the other values: with the key at index 0, {7, "a", 3} becomes {"a", 3, 7}.
// In a table with just a key column the value stays in front as well, so {7} becomes {7, 7}.
SqlArgs Arab::UpdateValues(const TableSchema& table, SqlArgs values) {
  SqlArg key = values.at(table.primaryKey);
  if (table.columns.size() > 1) values.erase(values.begin() + static_cast<long>(table.primaryKey));
  values.push_back(std::move(key));
  return values;
}

}  // namespace Orvanta::Utilities
