#pragma once
// The local SQLite database "Orvanta.db" in the persistent data directory: one table per
// record type (from its field list), typed operations, values bound as parameters only.
// Main thread only; one connection for the process.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/sql_value.h"
#include "store/table_schema.h"

namespace SQLite {
class Database;
}

namespace Orvanta::Utilities {

struct ArabOptions {
  // Directory of the database file (AppFiles::DataDirectory()); must exist.
  std::string dataDirectory;
  // A database file shipped with the app, copied into place when the data directory has
  // none yet. Empty (the desktop) for none: the database starts empty.
  std::string packagedDatabase;
};

class Arab;

// All rows of one table, optionally narrowed by conditions (joined with AND).
template <TableRecord T>
class TableQuery {
 public:
  explicit TableQuery(Arab& arab) : arab_(&arab) {}

  TableQuery Where(std::string where, SqlArgs args = {}) const;
  std::vector<T> ToList() const;
  int Count() const;

 private:
  Arab* arab_;
  std::string where_;
  SqlArgs args_;
};

class Arab {
 public:
  static constexpr std::string_view DatabaseName = "Orvanta.db";

  // Opens dataDirectory + "/" + "Orvanta.db" (copying the packaged database first when
  // there is one and no file yet), read-write, created if missing, in WAL mode.
  // Throws SQLite::Exception or std::runtime_error when it cannot be opened.
  explicit Arab(ArabOptions options);
  ~Arab();
  Arab(const Arab&) = delete;
  Arab& operator=(const Arab&) = delete;

  // Where Default() opens its database; call once at start-up, before its first use.
  static void Configure(ArabOptions options);
  // The process-wide instance, opened on first use; std::logic_error before Configure.
  static Arab& Default();

  SQLite::Database& Connection();
  const std::string& Path() const { return path_; }
  // Record type names whose table was ensured in this run.
  const std::set<std::string>& TableMap() const { return tableMap_; }

  template <TableRecord T>
  void CreateTableIfNotExist() {
    EnsureTable(SchemaOf<T>());
  }

  // One row; a duplicate primary key or unique value throws SQLite::Exception.
  template <TableRecord T>
  int Insert(const T& element) {
    const auto& table = SchemaOf<T>();
    EnsureTable(table);
    return Execute(InsertSql(table, Conflict::Abort), StoredValues(element));
  }

  // Every element in one transaction, replacing rows with the same key; all or none.
  template <TableRecord T>
  int InsertAll(const std::vector<T>& elements) {
    const auto& table = SchemaOf<T>();
    EnsureTable(table);
    return ExecuteEach(InsertSql(table, Conflict::Replace), elements.size(),
                       [&](size_t i) { return StoredValues(elements[i]); });
  }

  template <TableRecord T>
  int Update(const T& element) {
    const auto& table = SchemaOf<T>();
    EnsureTable(table);
    return Execute(UpdateSql(table), UpdateValues(table, StoredValues(element)));
  }

  template <TableRecord T>
  int UpdateAll(const std::vector<T>& elements) {
    const auto& table = SchemaOf<T>();
    EnsureTable(table);
    return ExecuteEach(UpdateSql(table), elements.size(),
                       [&](size_t i) { return UpdateValues(table, StoredValues(elements[i])); });
  }

  // `where` is a condition with "?" placeholders, written by the caller's code;
  // `args` binds them in order (their count must match). Returns 0 without deleting
  // when no row matches.
  template <TableRecord T>
  int Delete(std::string_view where, const SqlArgs& args) {
    const auto& table = SchemaOf<T>();
    EnsureTable(table);
    if (!Exists(ExistsSql(table, where), args)) return 0;
    return Execute(DeleteSql(table, where), args);
  }

  template <TableRecord T>
  int DeleteAll() {
    const auto& table = SchemaOf<T>();
    EnsureTable(table);
    return Execute(DeleteSql(table, {}), {});
  }

  template <TableRecord T>
  TableQuery<T> Query() {
    EnsureTable(SchemaOf<T>());
    return TableQuery<T>(*this);
  }

  template <TableRecord T>
  std::vector<T> Query(std::string_view where, const SqlArgs& args) {
    const auto& table = SchemaOf<T>();
    EnsureTable(table);
    return Select<T>(SelectSql(table, where), args);
  }

  // Forgets which tables were ensured; the next use of each type ensures it again.
  void ClearTable() { tableMap_.clear(); }

  // Implementation helpers used by the templates above and TableQuery.
  void EnsureTable(const TableSchema& table);
  int Execute(const std::string& sql, const SqlArgs& args);
  int ExecuteEach(const std::string& sql, size_t count,
                  const std::function<SqlArgs(size_t)>& argsOf);
  bool Exists(const std::string& sql, const SqlArgs& args);
  int64_t ScalarInt(const std::string& sql, const SqlArgs& args);
  void ForEachRow(const std::string& sql, const SqlArgs& args,
                  const std::function<void(const Row&)>& onRow);

  template <TableRecord T>
  std::vector<T> Select(const std::string& sql, const SqlArgs& args) {
    std::vector<T> out;
    ForEachRow(sql, args, [&](const Row& row) { out.push_back(RecordFromRow<T>(row)); });
    return out;
  }

 private:
  // Key value moved last, for UpdateSql.
  static SqlArgs UpdateValues(const TableSchema& table, SqlArgs values);

  std::string path_;
  std::unique_ptr<SQLite::Database> connection_;
  std::set<std::string> tableMap_;
};

template <TableRecord T>
TableQuery<T> TableQuery<T>::Where(std::string where, SqlArgs args) const {
  TableQuery next = *this;
  next.where_ = where_.empty() ? "(" + where + ")" : where_ + " AND (" + where + ")";
  next.args_.insert(next.args_.end(), std::make_move_iterator(args.begin()),
                    std::make_move_iterator(args.end()));
  return next;
}

template <TableRecord T>
std::vector<T> TableQuery<T>::ToList() const {
  const auto& table = SchemaOf<T>();
  arab_->EnsureTable(table);
  return arab_->template Select<T>(SelectSql(table, where_), args_);
}

template <TableRecord T>
int TableQuery<T>::Count() const {
  const auto& table = SchemaOf<T>();
  arab_->EnsureTable(table);
  return static_cast<int>(arab_->ScalarInt(CountSql(table, where_), args_));
}

}  // namespace Orvanta::Utilities
