/*
 * Runs the storage operations on PostgreSQL through a pool of connections. Work takes a link from
 * the pool, opens a transaction on it, hands the callback a session that turns method calls into
 * prepared SQL, and gives the link back at the end. Writes share one advisory lock, so they run
 * one after another even between processes, and commit only when the callback returns; reads take
 * no lock. The constructor opens the links and upgrades the schema before a session can exist.
 * Column lists, row readers and inserts rely on one common column order.
 */
#include "server/storage/pg_storage.h"

#include <map>
#include <pqxx/pqxx>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "server/auth/random.h"
#include "server/storage/schema.h"
#include "server/storage/study_list_query.h"

namespace Orvanta::Server {
namespace {

// Any number the service's nodes agree on: the key of the write lock.
constexpr int64_t kWriteLock = 0x4f7276616e7461;

// ReadUser reads these 14 columns by index and InsertUser binds $1 to $14 in the same order, so a
// change here must be made in both: passwordHash, the last, is r[13] and $14.
constexpr const char* kUserColumns =
    "id, phone, name, role, departmentID, logo, age, sex, email, companyName, companyAddress, "
    "loginCount, createTime, passwordHash";

// ReadFile takes these by index, 0 to 14. The prefix requires a query that names the table f, and
// it keeps f.id apart from the id of studies in the join of VisibleFile.
constexpr const char* kFileColumns =
    "f.id, f.studyGuid, f.displayName, f.extension, f.blob, f.uploadTime, f.fileSize, "
    "f.checksum, f.groupType, f.tissueType, f.level, f.color, f.volume, f.prosthesisInfo, "
    "f.lesionInfo";

// A NULL parameter for nullopt (libpqxx takes a null pointer as NULL).
const char* Opt(const std::optional<std::string>& value) {
  // The pointer leads into the caller's string, so the optional must live until the statement has
  // run.
  return value ? value->c_str() : nullptr;
}

pqxx::binarystring Bytes(const std::vector<uint8_t>& bytes) {
  return pqxx::binarystring(bytes.data(), bytes.size());
}

// Dates are stored as text. An empty text and one that does not parse both give DateTime::Min(),
// which DateText turns back into an empty text, so a missing date survives a write and a read.
DateTime ReadDate(const pqxx::field& f) {
  const std::string text = f.as<std::string>();
  if (text.empty()) return DateTime::Min();
  return DateTime::Parse(text).value_or(DateTime::Min());
}

std::string DateText(const DateTime& value) {
  return value.IsMin() ? "" : value.ToString();
}

std::optional<std::string> OptionalText(const pqxx::field& f) {
  // as<std::string>() throws on NULL, so a column that may be NULL has to be tested first.
  if (f.is_null()) return std::nullopt;
  return f.as<std::string>();
}

UserRow ReadUser(const pqxx::row& r) {
  UserRow row;
  DOs::UserLoginInfo& u = row.info;
  u.id = r[0].as<std::string>();
  u.phone = r[1].as<std::string>();
  u.name = r[2].as<std::string>();
  u.role = r[3].as<std::string>();
  u.departmentID = r[4].as<std::string>();
  u.logo = r[5].as<std::string>();
  u.age = r[6].as<int32_t>();
  u.sex = r[7].as<int32_t>();
  u.email = r[8].as<std::string>();
  u.companyName = r[9].as<std::string>();
  u.companyAddress = r[10].as<std::string>();
  u.loginCount = r[11].as<int32_t>();
  u.createTime = DateTime::Parse(r[12].as<std::string>()).value_or(DateTime::Min());
  row.passwordHash = r[13].as<std::string>();
  return row;
}

// The indexes 0 to 22 follow kStudyColumns, which InsertStudy fills as $1 to $23. A change to that
// list needs the same change here and in the insert.
StudyRow ReadStudy(const pqxx::row& r) {
  StudyRow s;
  s.id = r[0].as<int32_t>();
  s.guid = r[1].as<std::string>();
  s.ownerId = r[2].as<std::string>();
  s.isDefault = r[3].as<int32_t>() != 0;
  s.studyUID = r[4].as<std::string>();
  s.studyName = r[5].as<std::string>();
  s.patientUID = r[6].as<std::string>();
  s.patientName = r[7].as<std::string>();
  s.patientPinYin = r[8].as<std::string>();
  s.displayName = r[9].as<std::string>();
  s.patientBirthday = ReadDate(r[10]);
  s.patientSex = r[11].as<int32_t>();
  s.checkDate = ReadDate(r[12]);
  s.createTime = ReadDate(r[13]);
  s.createdAt = r[14].as<int64_t>();
  s.height = r[15].as<int32_t>();
  s.weight = r[16].as<int32_t>();
  s.lesionInfo = r[17].as<std::string>();
  s.studyType = r[18].as<int32_t>();
  s.surgeryType = r[19].as<int32_t>();
  s.generateInfo = r[20].as<std::string>();
  s.coverImage = r[21].as<std::string>();
  if (!r[22].is_null()) s.sourceStudyId = r[22].as<int32_t>();
  return s;
}

FileRow ReadFile(const pqxx::row& r) {
  FileRow f;
  DOs::TissueFileDescriptor& d = f.descriptor;
  d.id = r[0].as<std::string>();
  d.arStudyGUID = r[1].as<std::string>();
  d.displayName = r[2].as<std::string>();
  d.extension = r[3].as<std::string>();
  f.blob = r[4].as<std::string>();
  d.uploadTime = r[5].as<std::string>();
  d.fileSize = r[6].as<int32_t>();
  d.checksum = r[7].as<std::string>();
  d.groupType = r[8].as<int32_t>();
  d.tissueType = r[9].as<int32_t>();
  d.level = r[10].as<int32_t>();
  d.color = OptionalText(r[11]);
  d.volume = static_cast<float>(r[12].as<double>());
  d.ProsthesisInfo = OptionalText(r[13]);
  d.lesionInfo = OptionalText(r[14]);
  // The path is not stored but built from id and extension, with no dot added: id 7 and extension
  // .obj give ARFile/7.obj. Both optionals were set above, so they can be dereferenced.
  d.path = "ARFile/" + *d.id + *d.extension;
  return f;
}

// A table name cannot be a bound parameter, so it goes into the SQL text; taking it from this
// switch limits it to two fixed words. A value outside the enum throws instead of forming a query.
const char* AnnotationTable(Annotation kind) {
  switch (kind) {
    case Annotation::TissueChanges:
      return "tissue_changes";
    case Annotation::Overlays:
      return "overlays";
  }
  throw std::logic_error("unknown annotation kind");
}

// The prepared statements of one connection, by SQL text (a fixed set of texts).
class Statements {
 public:
  explicit Statements(pqxx::connection& c) : c_(c) {}
  // Prepares a text on first use and returns its name: the first becomes q0, the second q1.
  // Entries are not removed, so the size of the map is a fresh number each time, and the returned
  // reference stays valid because unordered_map does not move its elements.
  const std::string& Name(const std::string& sql) {
    const auto it = names_.find(sql);
    if (it != names_.end()) return it->second;
    std::string name = "q" + std::to_string(names_.size());
    c_.prepare(name, sql);
    return names_.emplace(sql, std::move(name)).first->second;
  }

 private:
  pqxx::connection& c_;
  std::unordered_map<std::string, std::string> names_;
};

// Lives for one call of Work and borrows that call's transaction and statement names, so a
// callback must not keep it. The transaction passed in decides when changes last: at commit for a
// write, at once for a read.
class PgSession : public StorageSession {
 public:
  PgSession(pqxx::transaction_base& tx, Statements& statements)
      : tx_(tx), statements_(statements) {}

  std::optional<UserRow> UserById(const std::string& id) override {
    const pqxx::result r =
        Run(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = $1", id);
    if (r.empty()) return std::nullopt;
    return ReadUser(r[0]);
  }
  std::optional<UserRow> UserByPhone(const std::string& phone) override {
    const pqxx::result r =
        Run(std::string("SELECT ") + kUserColumns + " FROM users WHERE phone = $1", phone);
    if (r.empty()) return std::nullopt;
    return ReadUser(r[0]);
  }
  bool PhoneTaken(const std::string& phone) override {
    return !Run("SELECT 1 FROM users WHERE phone = $1", phone).empty();
  }
  // Draws ids until one is free. Nothing reserves the id, so the draw and InsertUser belong in the
  // same write call of Work, where the lock keeps other writers from taking it. NewStudyId works
  // the same way.
  std::string NewUserId() override {
    for (;;) {
      std::string id = Random::UserId();
      if (Run("SELECT 1 FROM users WHERE id = $1", id).empty()) return id;
    }
  }
  void InsertUser(const UserRow& row) override {
    const DOs::UserLoginInfo& u = row.info;
    Run(std::string("INSERT INTO users(") + kUserColumns +
            ") VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)",
        u.id.value_or(""), u.phone.value_or(""), u.name.value_or(""), u.role.value_or(""),
        u.departmentID.value_or(""), u.logo.value_or(""), u.age, u.sex, u.email.value_or(""),
        u.companyName.value_or(""), u.companyAddress.value_or(""), u.loginCount,
        u.createTime.ToString(), row.passwordHash);
  }
  // Adding and reading back in one statement returns the new count, 5 after a stored 4. An unknown
  // id updates no row and gives 0.
  int32_t CountLogin(const std::string& id) override {
    const pqxx::result r =
        Run("UPDATE users SET loginCount = loginCount + 1 WHERE id = $1 RETURNING loginCount", id);
    return r.empty() ? 0 : r[0][0].as<int32_t>();
  }
  void SetPasswordHash(const std::string& id, const std::string& hash) override {
    Run("UPDATE users SET passwordHash = $1 WHERE id = $2", hash, id);
  }
  void UpdateProfile(const std::string& id, const std::optional<std::string>& name,
                     const std::optional<std::string>& email,
                     const std::optional<std::string>& companyName,
                     const std::optional<std::string>& companyAddress) override {
    // nullopt is sent as NULL and coalesce then keeps the old column. An empty string is not NULL,
    // so it clears the field.
    Run("UPDATE users SET name = coalesce($1, name), email = coalesce($2, email), "
        "companyName = coalesce($3, companyName), companyAddress = coalesce($4, "
        "companyAddress) WHERE id = $5",
        Opt(name), Opt(email), Opt(companyName), Opt(companyAddress), id);
  }
  void AddFeedback(const std::string& id, const std::string& reason,
                   const std::string& createTime) override {
    Run("INSERT INTO feedback(userId, reason, createTime) VALUES($1, $2, $3)", id, reason,
        createTime);
  }
  void DeleteUser(const std::string& id) override { Run("DELETE FROM users WHERE id = $1", id); }

  void InsertSession(const SessionRow& s) override {
    Run("INSERT INTO sessions(tokenHash, userId, clientId, channel, softwareId, loginTime, "
        "createdAt, expiresAt) VALUES($1, $2, $3, $4, $5, $6, $7, $8)",
        Bytes(s.tokenDigest), s.userId, s.clientId, s.channel, s.softwareId, s.loginTime,
        s.createdAt, s.expiresAt);
  }
  // The bounds here and in SessionUser meet without a gap: a session with expiresAt 100 is still
  // found at 99, while at 100 it is no longer found and can be deleted.
  void DeleteSessionsExpiredBy(int64_t now) override {
    Run("DELETE FROM sessions WHERE expiresAt <= $1", now);
  }
  std::optional<std::string> SessionUser(const std::vector<uint8_t>& digest, int64_t now) override {
    const pqxx::result r = Run(
        "SELECT userId FROM sessions WHERE tokenHash = $1 AND expiresAt > $2", Bytes(digest), now);
    if (r.empty()) return std::nullopt;
    return r[0][0].as<std::string>();
  }
  void DeleteSession(const std::vector<uint8_t>& digest) override {
    Run("DELETE FROM sessions WHERE tokenHash = $1", Bytes(digest));
  }
  // With keep, the session of that digest stays and the user's others go; with nullopt all of the
  // user's sessions go.
  void DeleteSessionsOf(const std::string& userId,
                        const std::optional<std::vector<uint8_t>>& keep) override {
    if (keep)
      Run("DELETE FROM sessions WHERE userId = $1 AND tokenHash <> $2", userId, Bytes(*keep));
    else
      Run("DELETE FROM sessions WHERE userId = $1", userId);
  }
  std::vector<SignIn> LiveSessions(const std::string& userId, int64_t now) override {
    std::vector<SignIn> out;
    for (const pqxx::row& r :
         Run("SELECT clientId, loginTime FROM sessions WHERE userId = $1 AND expiresAt > $2 "
             "ORDER BY createdAt, seq",
             userId, now))
      out.push_back({r[0].as<std::string>(), r[1].as<std::string>()});
    return out;
  }

  // A default study is visible to every user, whoever owns it. OwnedStudy leaves default studies
  // out even for their owner, so the two differ in more than the owner test.
  std::optional<StudyRow> VisibleStudy(const std::string& guid, const std::string& user) override {
    return OneStudy(Run(std::string("SELECT ") + kStudyColumns +
                            " FROM studies WHERE guid = $1 AND (ownerId = $2 OR "
                            "isDefault = 1)",
                        guid, user));
  }
  std::optional<StudyRow> OwnedStudy(const std::string& guid, const std::string& user) override {
    return OneStudy(Run(std::string("SELECT ") + kStudyColumns +
                            " FROM studies WHERE guid = $1 AND ownerId = $2 AND "
                            "isDefault = 0",
                        guid, user));
  }
  std::optional<StudyRow> StudyById(int32_t id) override {
    return OneStudy(
        Run(std::string("SELECT ") + kStudyColumns + " FROM studies WHERE id = $1", id));
  }
  std::vector<StudyRow> Studies(const std::string& user, const StudyFilter& filter) override {
    // Only the conditions of the filter are in the text (one prepared text for each
    // combination): a condition switched off by a NULL parameter would keep PostgreSQL
    // from reusing its plan, and planning the query again costs more than running it.
    static const QueryDialect kDialect{[](int n) { return "$" + std::to_string(n); },
                                       [](const std::string& column, const std::string& key) {
                                         // strpos looks for the key as plain text, so % and _ in
                                         // it match only themselves, unlike in a LIKE pattern.
                                         return "strpos(lower(" + column + "), lower(" + key +
                                                ")) > 0";
                                       }};
    const std::string sql = StudyListQuery(filter, kDialect);
    // The values must stand in the order in which the query numbers its placeholders: the user,
    // then only the conditions that are set. With just key set the list is user and key, so key is
    // $2, not $4.
    std::vector<std::string> values{user};
    if (filter.studyType) values.push_back(std::to_string(*filter.studyType));
    if (filter.patientUID) values.push_back(*filter.patientUID);
    if (filter.key) values.push_back(*filter.key);
    std::vector<StudyRow> out;
    for (const pqxx::row& r : Run(sql, pqxx::prepare::make_dynamic_params(values)))
      out.push_back(ReadStudy(r));
    return out;
  }
  std::vector<FileRow> Files(const std::string& guid) override {
    std::vector<FileRow> out;
    for (const pqxx::row& r : Run(std::string("SELECT ") + kFileColumns +
                                      " FROM files f WHERE f.studyGuid = $1 ORDER BY f.position",
                                  guid))
      out.push_back(ReadFile(r));
    return out;
  }
  // The study decides who may see a file, through the join. A file out of the user's reach gives
  // nullopt, just as an unknown id does.
  std::optional<FileRow> VisibleFile(const std::string& fileId, const std::string& user) override {
    const pqxx::result r =
        Run(std::string("SELECT ") + kFileColumns +
                " FROM files f JOIN studies s ON s.guid = f.studyGuid WHERE f.id = $1 AND "
                "(s.ownerId = $2 OR s.isDefault = 1)",
            fileId, user);
    if (r.empty()) return std::nullopt;
    return ReadFile(r[0]);
  }
  bool HasCopy(const std::string& user, int32_t sourceStudyId) override {
    return !Run("SELECT 1 FROM studies WHERE ownerId = $1 AND sourceStudyId = $2", user,
                sourceStudyId)
                .empty();
  }
  int32_t NewStudyId() override {
    for (;;) {
      const int32_t id = Random::PositiveInt32();
      if (Run("SELECT 1 FROM studies WHERE id = $1", id).empty()) return id;
    }
  }
  void InsertStudy(const StudyRow& s) override {
    // Turned into text so that a missing source can go through Opt as NULL; PostgreSQL reads the
    // text as the column's own type.
    const std::optional<std::string> source =
        s.sourceStudyId ? std::optional<std::string>(std::to_string(*s.sourceStudyId))
                        : std::nullopt;
    Run(std::string("INSERT INTO studies(") + kStudyColumns +
            ") VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, "
            "$15, $16, $17, $18, $19, $20, $21, $22, $23)",
        s.id, s.guid, s.ownerId, s.isDefault ? 1 : 0, s.studyUID, s.studyName, s.patientUID,
        s.patientName, s.patientPinYin, s.displayName, DateText(s.patientBirthday), s.patientSex,
        DateText(s.checkDate), DateText(s.createTime), s.createdAt, s.height, s.weight,
        s.lesionInfo, s.studyType, s.surgeryType, s.generateInfo, s.coverImage, Opt(source));
  }
  // The row is tied to the studyGuid argument, not to the descriptor's arStudyGUID, so a
  // descriptor read from one study can be stored under another. A missing color, ProsthesisInfo or
  // lesionInfo stays NULL and reads back as nullopt, while other missing texts become empty
  // strings.
  void InsertFile(const std::string& studyGuid, int position, const FileRow& f) override {
    const DOs::TissueFileDescriptor& d = f.descriptor;
    Run("INSERT INTO files(id, studyGuid, position, displayName, extension, blob, uploadTime, "
        "fileSize, checksum, groupType, tissueType, level, color, volume, prosthesisInfo, "
        "lesionInfo) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, "
        "$16)",
        d.id.value_or(""), studyGuid, position, d.displayName.value_or(""),
        d.extension.value_or(""), f.blob, d.uploadTime.value_or(""), d.fileSize,
        d.checksum.value_or(""), d.groupType, d.tissueType, d.level, Opt(d.color),
        static_cast<double>(d.volume), Opt(d.ProsthesisInfo), Opt(d.lesionInfo));
  }
  // Returns the blob and cover names that no remaining row uses; only rows are deleted here. Names
  // are gathered before each delete because the study row, and its cover name with it, is gone
  // afterwards. The sets report a name shared by several deleted studies once, and an unknown guid
  // adds nothing.
  Orphans DeleteStudies(const std::vector<std::string>& guids) override {
    std::set<std::string> blobs, covers;
    for (const std::string& guid : guids) {
      for (const pqxx::row& r : Run("SELECT blob FROM files WHERE studyGuid = $1", guid))
        blobs.insert(r[0].as<std::string>());
      const pqxx::result cover = Run("SELECT coverImage FROM studies WHERE guid = $1", guid);
      if (!cover.empty() && !cover[0][0].as<std::string>().empty())
        covers.insert(cover[0][0].as<std::string>());
      Run("DELETE FROM studies WHERE guid = $1", guid);
    }
    Orphans out;
    // If a study that stays also uses blob x, its file row is found here and x is left out of the
    // result.
    for (const std::string& blob : blobs)
      if (Run("SELECT 1 FROM files WHERE blob = $1 LIMIT 1", blob).empty())
        out.blobs.push_back(blob);
    for (const std::string& cover : covers)
      if (Run("SELECT 1 FROM studies WHERE coverImage = $1 LIMIT 1", cover).empty())
        out.covers.push_back(cover);
    return out;
  }

  void EnsureDefaultFormulas(const std::string& user, const std::string& type) override {
    if (!Run("SELECT 1 FROM formulas WHERE userId = $1 AND type = $2 AND isDefault = 1", user, type)
             .empty())
      return;
    int64_t seq = NextSeq();
    // libpqxx holds the whole result in memory, so the inserts inside the loop can use the same
    // transaction. After a largest seq of 7, two templates get 8 and 9 and keep their order.
    for (const pqxx::row& r :
         Run("SELECT formula FROM default_formulas WHERE type = $1 ORDER BY position", type))
      Run("INSERT INTO formulas(id, userId, type, formula, isDefault, seq) VALUES($1, $2, $3, "
          "$4, 1, $5)",
          Random::Guid(), user, type, r[0].as<std::string>(), seq++);
  }
  std::vector<DOs::ARLiverVolumeFormulaModel> Formulas(const std::string& user,
                                                       const std::string& type) override {
    std::vector<DOs::ARLiverVolumeFormulaModel> out;
    for (const pqxx::row& r :
         Run("SELECT id, formula, isDefault FROM formulas WHERE userId = $1 AND type = $2 ORDER "
             "BY isDefault DESC, seq",
             user, type)) {
      DOs::ARLiverVolumeFormulaModel m;
      m.id = r[0].as<std::string>();
      m.userId = user;
      m.type = type;
      m.formula = r[1].as<std::string>();
      m.isDefault = r[2].as<int32_t>();
      out.push_back(std::move(m));
    }
    return out;
  }
  int CountOwnFormulas(const std::string& user, const std::string& type) override {
    // count(*) gives one row even when nothing matches, so [0][0] exists and reads as 0.
    return Run("SELECT count(*) FROM formulas WHERE userId = $1 AND type = $2 AND isDefault = 0",
               user, type)[0][0]
        .as<int>();
  }
  DOs::ARLiverVolumeFormulaModel AddOwnFormula(const std::string& user, const std::string& type,
                                               const std::string& formula) override {
    DOs::ARLiverVolumeFormulaModel m;
    m.id = Random::Guid();
    m.userId = user;
    m.type = type;
    m.formula = formula;
    m.isDefault = 0;
    Run("INSERT INTO formulas(id, userId, type, formula, isDefault, seq) VALUES($1, $2, $3, $4, "
        "0, $5)",
        *m.id, user, type, formula, NextSeq());
    return m;
  }
  bool SetFormulaText(const std::string& id, const std::string& user, const std::string& type,
                      const std::string& formula) override {
    // An unknown id, another user's formula and a different type all change no row and give the
    // same false.
    return Run("UPDATE formulas SET formula = $1 WHERE id = $2 AND userId = $3 AND type = $4",
               formula, id, user, type)
               .affected_rows() > 0;
  }
  std::optional<bool> FormulaIsDefault(const std::string& id, const std::string& user) override {
    const pqxx::result r =
        Run("SELECT isDefault FROM formulas WHERE id = $1 AND userId = $2", id, user);
    if (r.empty()) return std::nullopt;
    return r[0][0].as<int32_t>() != 0;
  }
  void RemoveFormula(const std::string& id, const std::string& user) override {
    Run("DELETE FROM formulas WHERE id = $1 AND userId = $2", id, user);
  }
  void PutDefaultFormula(const std::string& type, int position,
                         const std::string& formula) override {
    // The conflict target needs a unique constraint on (type, position). Only the template is
    // replaced; copies that users already hold keep their text.
    Run("INSERT INTO default_formulas(type, formula, position) VALUES($1, $2, $3) ON CONFLICT "
        "(type, position) DO UPDATE SET formula = excluded.formula",
        type, formula, position);
  }

  std::optional<std::string> Annotations(Annotation kind, const std::string& user,
                                         const std::string& studyGuid) override {
    const pqxx::result r = Run(std::string("SELECT body FROM ") + AnnotationTable(kind) +
                                   " WHERE userId = $1 AND studyGuid = $2",
                               user, studyGuid);
    // No row gives nullopt, while a stored empty body comes back as an empty string, so callers
    // can tell the two apart.
    if (r.empty()) return std::nullopt;
    return r[0][0].as<std::string>();
  }
  void StoreAnnotations(Annotation kind, const std::string& user, const std::string& studyGuid,
                        const std::string& body) override {
    // There is one row per user and study in the table of each kind. The new body replaces the old
    // one whole, with no merging.
    Run(std::string("INSERT INTO ") + AnnotationTable(kind) +
            "(userId, studyGuid, body) VALUES($1, $2, $3) ON CONFLICT(userId, "
            "studyGuid) DO UPDATE SET body = excluded.body",
        user, studyGuid, body);
  }

  std::vector<DOs::DepartmentInfo> Departments() override {
    std::vector<DOs::DepartmentInfo> out;
    for (const pqxx::row& r : Run("SELECT id, name, type FROM departments ORDER BY position, id")) {
      DOs::DepartmentInfo d;
      d.id = r[0].as<std::string>();
      d.name = r[1].as<std::string>();
      d.type = r[2].as<std::string>();
      out.push_back(std::move(d));
    }
    return out;
  }
  // The id decides what is replaced, so a known department can be moved by passing a new position.
  // Two may share a position; Departments then orders them by id.
  void PutDepartment(const DOs::DepartmentInfo& department, int position) override {
    Run("INSERT INTO departments(id, name, type, position) VALUES($1, $2, $3, $4) ON CONFLICT "
        "(id) DO UPDATE SET name = excluded.name, type = excluded.type, position = "
        "excluded.position",
        department.id.value_or(""), department.name.value_or(""), department.type.value_or(""),
        position);
  }

  // The bound is exclusive: with after at 100, an attempt at 100 is not counted. RecordAttempt
  // deletes up to and including expiredBy, so the same bound given to both removes only rows that
  // no longer count.
  int CountAttempts(const std::string& scope, const std::string& key, int64_t after) override {
    return Run("SELECT count(*) FROM attempts WHERE scope = $1 AND key = $2 AND at > $3", scope,
               key, after)[0][0]
        .as<int>();
  }
  // Clears the expired rows of the whole scope, whatever their key, adds the attempt, then keeps
  // only the newest rows of this key, with seq settling equal times. With keep at 3 and three rows
  // stored, the fourth goes in and the oldest goes out. After a call the key has at most keep
  // rows, so a limit above keep would not be reached.
  void RecordAttempt(const std::string& scope, const std::string& key, int64_t at,
                     int64_t expiredBy, int keep) override {
    Run("DELETE FROM attempts WHERE scope = $1 AND at <= $2", scope, expiredBy);
    Run("INSERT INTO attempts(scope, key, at) VALUES($1, $2, $3)", scope, key, at);
    Run("DELETE FROM attempts WHERE scope = $1 AND key = $2 AND seq NOT IN (SELECT seq FROM "
        "attempts WHERE scope = $1 AND key = $2 ORDER BY at DESC, seq DESC LIMIT $3)",
        scope, key, keep);
  }

  std::optional<SmsCode> SmsCodeOf(const std::string& phone) override {
    const pqxx::result r =
        Run("SELECT keyedDigest, expiresAt, wrongTries FROM sms_codes WHERE phone = $1", phone);
    if (r.empty()) return std::nullopt;
    SmsCode code;
    const pqxx::binarystring digest(r[0][0]);
    code.keyedDigest.assign(digest.begin(), digest.end());
    code.expiresAt = r[0][1].as<int64_t>();
    code.wrongTries = r[0][2].as<int>();
    return code;
  }
  // A phone has one code at a time: a new one takes over the row with its own expiry and
  // wrongTries, so the earlier digest is gone and counting starts from the value given.
  void PutSmsCode(const std::string& phone, const SmsCode& code) override {
    Run("INSERT INTO sms_codes(phone, keyedDigest, expiresAt, wrongTries) VALUES($1, $2, $3, $4) "
        "ON CONFLICT(phone) DO UPDATE SET keyedDigest = excluded.keyedDigest, expiresAt = "
        "excluded.expiresAt, wrongTries = excluded.wrongTries",
        phone, Bytes(code.keyedDigest), code.expiresAt, code.wrongTries);
  }
  void DeleteSmsCode(const std::string& phone) override {
    Run("DELETE FROM sms_codes WHERE phone = $1", phone);
  }

  bool Seeded(const std::string& key) override {
    return !Run("SELECT 1 FROM meta WHERE key = $1", key).empty();
  }
  void MarkSeeded(const std::string& key) override {
    Run("INSERT INTO meta(key, value) VALUES($1, '1') ON CONFLICT(key) DO UPDATE SET value = "
        "'1'",
        key);
  }

 private:
  static std::optional<StudyRow> OneStudy(const pqxx::result& r) {
    if (r.empty()) return std::nullopt;
    return ReadStudy(r[0]);
  }
  // Gives 1 for an empty table. Two callers at once could read the same number, so it is meant for
  // use under the write lock.
  int64_t NextSeq() {
    return Run("SELECT coalesce(max(seq), 0) + 1 FROM formulas")[0][0].as<int64_t>();
  }

  // Every statement is prepared once per connection and runs with bound values.
  template <class... Args>
  pqxx::result Run(const std::string& sql, Args&&... args) {
    // The SQL text is the key of the prepared statement, so values belong in the arguments, the
    // first as $1. Text with values built in would prepare another statement for each value.
    return tx_.exec_prepared(statements_.Name(sql), std::forward<Args>(args)...);
  }

  pqxx::transaction_base& tx_;
  Statements& statements_;
};

}  // namespace

// Ties a connection to its statement names, since prepared statements exist only in the server
// session that made them; replacing the Link drops both together. c is declared first because
// statements is built from it.
struct PgStorage::Link {
  explicit Link(const std::string& url) : c(url), statements(c) {}
  pqxx::connection c;
  Statements statements;
};

namespace {
// Gives the schema steps a transaction on a borrowed connection. tx_ is set only while
// InTransaction runs fn, so Exec and QueryInt may be called only from inside fn.
class PgSchemaLink final : public SchemaLink {
 public:
  explicit PgSchemaLink(pqxx::connection& c) : c_(c) {}
  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  void InTransaction(const std::function<void()>& fn) override {
    pqxx::work tx(c_);
    // The writers' lock: nodes starting at once take their turns, and no write runs
    // half-way through a step.
    tx.exec_params("SELECT pg_advisory_xact_lock($1)", kWriteLock);
    tx_ = &tx;
    try {
      fn();
    } catch (...) {
      // tx is destroyed as the exception leaves and rolls back, since it was not committed;
      // clearing tx_ keeps no pointer to it.
      tx_ = nullptr;
      throw;
    }
    tx_ = nullptr;
    tx.commit();
  }
  void Exec(const std::string& sql) override { tx_->exec(sql); }
  std::optional<int64_t> QueryInt(const std::string& sql) override {
    const pqxx::result r = tx_->exec(sql);
    if (r.empty()) return std::nullopt;
    return r[0][0].as<int64_t>();
  }

 private:
  pqxx::connection& c_;
  pqxx::work* tx_ = nullptr;
};
}  // namespace

// Works on a connection of its own, outside the pool, which closes on return or on an exception.
void UpgradePgSchema(const std::string& url, std::span<const SchemaStep> steps) {
  pqxx::connection c(url);
  PgSchemaLink link(c);
  UpgradeSchema(link, steps);
}

bool IsPostgresUrl(const std::string& url) {
  return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

PgStorage::PgStorage(const std::string& url, size_t connections) : url_(url) {
  // With an empty pool the first Take would wait for ever.
  if (connections == 0) connections = 1;
  try {
    for (size_t i = 0; i < connections; ++i) idle_.push_back(std::make_unique<Link>(url_));
    // The first link is only borrowed and stays in idle_. The upgrade ends before the constructor
    // does, so no Work call on this object meets an older schema.
    PgSchemaLink link(idle_.front()->c);
    UpgradeSchema(link, SchemaSteps());
  } catch (const pqxx::sql_error& e) {
    throw std::runtime_error(std::string("cannot bring the PostgreSQL schema up to date: ") +
                             e.what());
  } catch (const pqxx::failure&) {
    // The library's text may carry the address and user: say only what failed.
    throw std::runtime_error("cannot open the PostgreSQL database");
  }
}

// Defined here, where Link is complete, because unique_ptr needs the full type to delete it.
PgStorage::~PgStorage() = default;

std::unique_ptr<PgStorage::Link> PgStorage::Take() {
  std::unique_lock lock(mutex_);
  // Waits without a time limit while all links are out. A callback that calls Work again needs a
  // second link, so with a single connection it would never go on.
  available_.wait(lock, [&] { return !idle_.empty(); });
  std::unique_ptr<Link> c = std::move(idle_.back());
  idle_.pop_back();
  return c;
}

void PgStorage::Give(std::unique_ptr<Link> link) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(link));
  }
  available_.notify_one();
}

void PgStorage::Work(bool write, const std::function<void(StorageSession&)>& work) {
  std::unique_ptr<Link> c = Take();
  // Gives the link back on every way out, exceptions included. It is declared before the
  // transaction, so the transaction is destroyed first, rolled back if not committed, and the next
  // user gets a link with none open.
  struct Back {
    PgStorage& owner;
    std::unique_ptr<Link>& c;
    ~Back() {
      // A connection the server dropped is replaced on its next use.
      owner.Give(std::move(c));
    }
  } back{*this, c};
  // A whole new Link is made so that no statement name of the lost connection is used again. If
  // connecting throws, c still holds the old link, which goes back and keeps the pool at its size.
  if (!c->c.is_open()) c = std::make_unique<Link>(url_);
  if (write) {
    pqxx::work tx(c->c);
    // Commit or rollback releases this lock. Other writers wait here, so what a callback has
    // checked, such as a free id, is not changed by them before the commit.
    tx.exec_prepared(c->statements.Name("SELECT pg_advisory_xact_lock($1)"), kWriteLock);
    PgSession session(tx, c->statements);
    work(session);
    tx.commit();
  } else {
    // Each statement on its own, as SQLite's reads outside a transaction: one round trip.
    pqxx::nontransaction tx(c->c);
    // Nothing can be rolled back in this branch: a changing statement would take effect at once
    // and without the lock, so changes need write set to true. Two reads in one callback may see
    // different states.
    PgSession session(tx, c->statements);
    work(session);
  }
}

// Writes out each public table except attempts, as a heading such as [meta] followed by one line
// per row. Tables and rows are sorted, so equal contents give equal text whatever order the rows
// are stored in.
std::string PgStorage::Snapshot() {
  std::string text;
  std::unique_ptr<Link> c = Take();
  try {
    // tx ends with this block, so the link goes back without an open transaction whether the reads
    // succeed or throw.
    pqxx::read_transaction tx(c->c);
    for (const pqxx::row& t :
         tx.exec("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                 "'public' AND table_name <> 'attempts' ORDER BY table_name")) {
      const std::string table = t[0].as<std::string>();
      text += "[" + table + "]\n";
      // The names come from the database's own catalogue, quoted as identifiers.
      for (const pqxx::row& r :
           tx.exec("SELECT CAST(x AS TEXT) FROM " + tx.quote_name(table) + " x ORDER BY 1"))
        text += r[0].as<std::string>() + "\n";
    }
  } catch (...) {
    Give(std::move(c));
    throw;
  }
  Give(std::move(c));
  return text;
}

}  // namespace Orvanta::Server
