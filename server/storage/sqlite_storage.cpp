/*
 * Implements the storage operations on SQLite. Work borrows a connection from the database object,
 * wraps it in a short-lived session and hands that to the caller's function. The session passes
 * users, sessions, studies, formulas, annotations and departments on to their stores, and runs the
 * SQL for attempts, SMS codes and seeding marks itself. All calls made within one Work share the
 * same connection. Snapshot stands apart and dumps the tables as text.
 */
#include "server/storage/sqlite_storage.h"

#include "server/storage/annotation_store.h"
#include "server/storage/department_store.h"
#include "server/storage/formula_store.h"
#include "server/storage/session_store.h"
#include "server/storage/study_store.h"
#include "server/storage/user_store.h"

namespace Orvanta::Server {
namespace {

// Lives on the stack of one Work call and holds no state but the borrowed connection, so it is
// cheap to create each time.
class SqliteSession : public StorageSession {
 public:
  explicit SqliteSession(SQLite::Database& db) : db_(db) {}

  std::optional<UserRow> UserById(const std::string& id) override {
    return UserStore::ById(db_, id);
  }
  std::optional<UserRow> UserByPhone(const std::string& phone) override {
    return UserStore::ByPhone(db_, phone);
  }
  bool PhoneTaken(const std::string& phone) override { return UserStore::PhoneTaken(db_, phone); }
  std::string NewUserId() override { return UserStore::NewId(db_); }
  void InsertUser(const UserRow& user) override { UserStore::Insert(db_, user); }
  int32_t CountLogin(const std::string& id) override { return UserStore::CountLogin(db_, id); }
  void SetPasswordHash(const std::string& id, const std::string& hash) override {
    UserStore::SetPasswordHash(db_, id, hash);
  }
  void UpdateProfile(const std::string& id, const std::optional<std::string>& name,
                     const std::optional<std::string>& email,
                     const std::optional<std::string>& companyName,
                     const std::optional<std::string>& companyAddress) override {
    UserStore::UpdateProfile(db_, id, name, email, companyName, companyAddress);
  }
  void AddFeedback(const std::string& id, const std::string& reason,
                   const std::string& createTime) override {
    UserStore::AddFeedback(db_, id, reason, createTime);
  }
  void DeleteUser(const std::string& id) override { UserStore::Delete(db_, id); }

  void InsertSession(const SessionRow& session) override { SessionStore::Insert(db_, session); }
  void DeleteSessionsExpiredBy(int64_t now) override { SessionStore::DeleteExpiredBy(db_, now); }
  std::optional<std::string> SessionUser(const std::vector<uint8_t>& digest, int64_t now) override {
    return SessionStore::UserOf(db_, digest, now);
  }
  void DeleteSession(const std::vector<uint8_t>& digest) override {
    SessionStore::Delete(db_, digest);
  }
  // A digest in keep spares that one session, so a user can be signed out everywhere else.
  void DeleteSessionsOf(const std::string& userId,
                        const std::optional<std::vector<uint8_t>>& keep) override {
    SessionStore::DeleteOf(db_, userId, keep);
  }
  std::vector<SignIn> LiveSessions(const std::string& userId, int64_t now) override {
    return SessionStore::Live(db_, userId, now);
  }

  std::optional<StudyRow> VisibleStudy(const std::string& guid, const std::string& user) override {
    return StudyStore::Visible(db_, guid, user);
  }
  std::optional<StudyRow> OwnedStudy(const std::string& guid, const std::string& user) override {
    return StudyStore::Owned(db_, guid, user);
  }
  std::optional<StudyRow> StudyById(int32_t id) override { return StudyStore::ById(db_, id); }
  std::vector<StudyRow> Studies(const std::string& user, const StudyFilter& filter) override {
    return StudyStore::List(db_, user, filter);
  }
  std::vector<FileRow> Files(const std::string& guid) override {
    return StudyStore::Files(db_, guid);
  }
  std::optional<FileRow> VisibleFile(const std::string& fileId, const std::string& user) override {
    return StudyStore::VisibleFile(db_, fileId, user);
  }
  bool HasCopy(const std::string& user, int32_t sourceStudyId) override {
    return StudyStore::HasCopy(db_, user, sourceStudyId);
  }
  int32_t NewStudyId() override { return StudyStore::NewStudyId(db_); }
  void InsertStudy(const StudyRow& study) override { StudyStore::Insert(db_, study); }
  void InsertFile(const std::string& studyGuid, int position, const FileRow& file) override {
    StudyStore::InsertFile(db_, studyGuid, position, file);
  }
  Orphans DeleteStudies(const std::vector<std::string>& guids) override {
    return StudyStore::Delete(db_, guids);
  }

  void EnsureDefaultFormulas(const std::string& user, const std::string& type) override {
    FormulaStore::EnsureDefaults(db_, user, type);
  }
  std::vector<DOs::ARLiverVolumeFormulaModel> Formulas(const std::string& user,
                                                       const std::string& type) override {
    return FormulaStore::List(db_, user, type);
  }
  int CountOwnFormulas(const std::string& user, const std::string& type) override {
    return FormulaStore::CountOwn(db_, user, type);
  }
  DOs::ARLiverVolumeFormulaModel AddOwnFormula(const std::string& user, const std::string& type,
                                               const std::string& formula) override {
    return FormulaStore::AddOwn(db_, user, type, formula);
  }
  bool SetFormulaText(const std::string& id, const std::string& user, const std::string& type,
                      const std::string& formula) override {
    return FormulaStore::SetText(db_, id, user, type, formula);
  }
  std::optional<bool> FormulaIsDefault(const std::string& id, const std::string& user) override {
    return FormulaStore::IsDefault(db_, id, user);
  }
  void RemoveFormula(const std::string& id, const std::string& user) override {
    FormulaStore::Remove(db_, id, user);
  }
  void PutDefaultFormula(const std::string& type, int position,
                         const std::string& formula) override {
    FormulaStore::PutDefault(db_, type, position, formula);
  }

  std::optional<std::string> Annotations(Annotation kind, const std::string& user,
                                         const std::string& studyGuid) override {
    return AnnotationStore::Stored(db_, kind, user, studyGuid);
  }
  void StoreAnnotations(Annotation kind, const std::string& user, const std::string& studyGuid,
                        const std::string& body) override {
    AnnotationStore::Store(db_, kind, user, studyGuid, body);
  }

  std::vector<DOs::DepartmentInfo> Departments() override { return DepartmentStore::List(db_); }
  void PutDepartment(const DOs::DepartmentInfo& department, int position) override {
    DepartmentStore::Put(db_, department, position);
  }

  // Counts attempts strictly later than the given time; one made exactly then is left out.
  int CountAttempts(const std::string& scope, const std::string& key, int64_t after) override {
    Prepared q(db_, "SELECT count(*) FROM attempts WHERE scope = ? AND key = ? AND at > ?");
    q->bind(1, scope);
    q->bind(2, key);
    q->bind(3, after);
    // An aggregate without GROUP BY yields one row even when nothing matches, so the result needs
    // no check and the count is then 0.
    q->executeStep();
    return q->getColumn(0).getInt();
  }
  // Drops old attempts, adds the new one, then cuts the key down to its newest. With attempts at
  // 10, 20 and 30, a new one at 40, expiredBy 10 and keep 2, the first delete removes 10 and the
  // trim removes 20, leaving 30 and 40.
  void RecordAttempt(const std::string& scope, const std::string& key, int64_t at,
                     int64_t expiredBy, int keep) override {
    // Clears the whole scope, not just this key, so keys that are never tried again do not leave
    // rows behind. The bound is inclusive, the complement of CountAttempts: with the same cutoff,
    // only rows it would not count are removed.
    Prepared expire(db_, "DELETE FROM attempts WHERE scope = ? AND at <= ?");
    expire->bind(1, scope);
    expire->bind(2, expiredBy);
    expire->exec();
    // Inserted before the trim, so the new attempt is itself one of the rows that keep allows.
    Prepared insert(db_, "INSERT INTO attempts(scope, key, at) VALUES(?, ?, ?)");
    insert->bind(1, scope);
    insert->bind(2, key);
    insert->bind(3, at);
    insert->exec();
    // The numbered parameters let scope and key be bound once and used in both the delete and its
    // subquery. Among equal times the higher seq, the later insert, survives. A keep of 0 would
    // remove the new row as well, and SQLite reads a negative LIMIT as no limit, so nothing would
    // be trimmed.
    Prepared trim(
        db_,
        "DELETE FROM attempts WHERE scope = ?1 AND key = ?2 AND seq NOT IN (SELECT seq "
        "FROM attempts WHERE scope = ?1 AND key = ?2 ORDER BY at DESC, seq DESC LIMIT ?3)");
    trim->bind(1, scope);
    trim->bind(2, key);
    trim->bind(3, keep);
    trim->exec();
  }

  // Returns the row even when it has expired or has many wrong tries; judging expiresAt and
  // wrongTries is left to the caller.
  std::optional<SmsCode> SmsCodeOf(const std::string& phone) override {
    Prepared q(db_, "SELECT keyedDigest, expiresAt, wrongTries FROM sms_codes WHERE phone = ?");
    q->bind(1, phone);
    if (!q->executeStep()) return std::nullopt;
    SmsCode code;
    const SQLite::Column digest = q->getColumn(0);
    // SQLite owns this memory and may release it when the statement is stepped, reset or
    // finalized, so the bytes are copied at once. An empty blob comes back as a null pointer with
    // 0 bytes, which gives an empty vector.
    const auto* bytes = static_cast<const uint8_t*>(digest.getBlob());
    code.keyedDigest.assign(bytes, bytes + digest.getBytes());
    code.expiresAt = q->getColumn(1).getInt64();
    code.wrongTries = q->getColumn(2).getInt();
    return code;
  }
  // A phone has at most one code, so a new one replaces the old. wrongTries is overwritten too:
  // the caller starts a fresh count by passing 0, or stores a raised count by passing the same
  // digest and expiry again.
  void PutSmsCode(const std::string& phone, const SmsCode& code) override {
    Prepared q(db_,
               "INSERT INTO sms_codes(phone, keyedDigest, expiresAt, wrongTries) VALUES(?, ?, ?, "
               "?) ON CONFLICT(phone) DO UPDATE SET keyedDigest = excluded.keyedDigest, "
               "expiresAt = excluded.expiresAt, wrongTries = excluded.wrongTries");
    q->bind(1, phone);
    q->bind(2, code.keyedDigest.data(), static_cast<int>(code.keyedDigest.size()));
    q->bind(3, code.expiresAt);
    q->bind(4, code.wrongTries);
    q->exec();
  }
  // Does nothing when the phone has no code.
  void DeleteSmsCode(const std::string& phone) override {
    Prepared q(db_, "DELETE FROM sms_codes WHERE phone = ?");
    q->bind(1, phone);
    q->exec();
  }

  // Only the row's presence counts; its value is not read.
  bool Seeded(const std::string& key) override {
    Prepared q(db_, "SELECT 1 FROM meta WHERE key = ?");
    q->bind(1, key);
    return q->executeStep();
  }
  // Replacing makes it harmless to mark the same key twice.
  void MarkSeeded(const std::string& key) override {
    Prepared q(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, '1')");
    q->bind(1, key);
    q->exec();
  }

 private:
  // Borrowed from Work's callback, so a session must not outlive that call.
  SQLite::Database& db_;
};

}  // namespace

SqliteStorage::SqliteStorage(const std::filesystem::path& file, size_t connections)
    : database_(file, connections) {}

// The session is destroyed as soon as work returns, so work must not keep a reference to it. Work
// that changes rows has to be called with write set, as only that branch goes through the
// database's Write. An exception from work passes through the lambda unhandled here.
void SqliteStorage::Work(bool write, const std::function<void(StorageSession&)>& work) {
  if (write) {
    database_.Write([&](SQLite::Database& db) {
      SqliteSession session(db);
      work(session);
    });
  } else {
    database_.Read([&](SQLite::Database& db) {
      SqliteSession session(db);
      work(session);
    });
  }
}

// Gives each table as its name in brackets, then one line per row with a bar after each column. A
// seeding mark for the key demo appears under [meta] as "demo|1|".
std::string SqliteStorage::Snapshot() {
  return database_.Read([](SQLite::Database& db) {
    std::string text;
    std::vector<std::string> tables;
    // Skips SQLite's internal tables, such as the sqlite_sequence table that AUTOINCREMENT
    // creates, and attempts, so recorded attempts do not alter the text. Sorting by name keeps the
    // output independent of the order in which tables were created.
    SQLite::Statement names(db,
                            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                            "'sqlite_%' AND name <> 'attempts' ORDER BY name");
    while (names.executeStep()) tables.push_back(names.getColumn(0).getString());
    for (const std::string& table : tables) {
      text += "[" + table + "]\n";
      // The names come from the database's own catalogue, quoted as identifiers.
      SQLite::Statement rows(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
      while (rows.executeStep()) {
        for (int c = 0; c < rows.getColumnCount(); ++c) {
          // Writes a null as a word, so that a file without a color differs from one whose color
          // is an empty string. Blob columns, such as the token digests, go in as raw bytes, so
          // the result is not always printable text.
          text += rows.getColumn(c).isNull() ? "NULL" : rows.getColumn(c).getString();
          text += "|";
        }
        text += "\n";
      }
    }
    return text;
  });
}

}  // namespace Orvanta::Server
