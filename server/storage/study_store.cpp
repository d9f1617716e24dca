/*
 * Maps study and file rows between SQLite and the service's structs, and settles who may see or
 * change a study inside the SQL itself. Reads turn the current row into a struct by column
 * position, so the column lists, the readers and the inserts have to change together. Deletion has
 * two stages: the rows go first and the names left without a reference are returned, then a
 * separate call removes those files from disk. The database functions work on the connection they
 * are given and open no transaction, so the caller's unit of work has to cover steps that belong
 * together.
 */
#include "server/storage/study_store.h"

#include <set>

#include "server/auth/random.h"
#include "server/storage/file_util.h"
#include "server/storage/study_list_query.h"

#include "server/storage/database.h"

namespace Orvanta::Server::StudyStore {
namespace {

// ReadFile takes these by index, so their order is fixed by it. The table's position column is
// missing on purpose: it only sorts the files of a study. VisibleFile repeats the list with a
// table prefix.
constexpr const char* kFileColumns =
    "id, studyGuid, displayName, extension, blob, uploadTime, fileSize, checksum, groupType, "
    "tissueType, level, color, volume, prosthesisInfo, lesionInfo";

// Empty and unparsable text both give the minimum date, so a bad date does not make the whole row
// unreadable.
DateTime ReadDate(const SQLite::Column& column) {
  const std::string text = column.getString();
  if (text.empty()) return DateTime::Min();
  return DateTime::Parse(text).value_or(DateTime::Min());
}

// The counterpart of ReadDate: the minimum date stands for "no date" and is stored as empty text,
// so an unset date survives a round trip.
std::string DateText(const DateTime& value) {
  return value.IsMin() ? "" : value.ToString();
}

// Keeps NULL apart from empty text; BindOptional does the same on the way in.
std::optional<std::string> OptionalText(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return column.getString();
}

// Indexes follow kStudyColumns counted from 0, while Insert binds the same columns from 1: the
// guid is column 1 here and parameter 2 there.
StudyRow ReadStudy(SQLite::Statement& q) {
  StudyRow s;
  s.id = q.getColumn(0).getInt();
  s.guid = q.getColumn(1).getString();
  s.ownerId = q.getColumn(2).getString();
  s.isDefault = q.getColumn(3).getInt() != 0;
  s.studyUID = q.getColumn(4).getString();
  s.studyName = q.getColumn(5).getString();
  s.patientUID = q.getColumn(6).getString();
  s.patientName = q.getColumn(7).getString();
  s.patientPinYin = q.getColumn(8).getString();
  s.displayName = q.getColumn(9).getString();
  s.patientBirthday = ReadDate(q.getColumn(10));
  s.patientSex = q.getColumn(11).getInt();
  s.checkDate = ReadDate(q.getColumn(12));
  s.createTime = ReadDate(q.getColumn(13));
  s.createdAt = q.getColumn(14).getInt64();
  s.height = q.getColumn(15).getInt();
  s.weight = q.getColumn(16).getInt();
  s.lesionInfo = q.getColumn(17).getString();
  s.studyType = q.getColumn(18).getInt();
  s.surgeryType = q.getColumn(19).getInt();
  s.generateInfo = q.getColumn(20).getString();
  s.coverImage = q.getColumn(21).getString();
  // getInt would turn NULL into 0, so the check is what keeps "not a copy" distinct from a source
  // id.
  if (!q.getColumn(22).isNull()) s.sourceStudyId = q.getColumn(22).getInt();
  return s;
}

FileRow ReadFile(SQLite::Statement& q) {
  FileRow f;
  DOs::TissueFileDescriptor& d = f.descriptor;
  d.id = q.getColumn(0).getString();
  d.arStudyGUID = q.getColumn(1).getString();
  d.displayName = q.getColumn(2).getString();
  d.extension = q.getColumn(3).getString();
  f.blob = q.getColumn(4).getString();
  d.uploadTime = q.getColumn(5).getString();
  d.fileSize = q.getColumn(6).getInt();
  d.checksum = q.getColumn(7).getString();
  d.groupType = q.getColumn(8).getInt();
  d.tissueType = q.getColumn(9).getInt();
  d.level = q.getColumn(10).getInt();
  d.color = OptionalText(q.getColumn(11));
  d.volume = static_cast<float>(q.getColumn(12).getDouble());
  d.ProsthesisInfo = OptionalText(q.getColumn(13));
  d.lesionInfo = OptionalText(q.getColumn(14));
  // The path is derived, not stored. Id and extension are joined with nothing between them, so a
  // dot has to be part of the extension: "a1" and ".obj" give "ARFile/a1.obj". Both optionals were
  // filled above, so they can be dereferenced.
  d.path = "ARFile/" + *d.id + *d.extension;
  return f;
}

// Takes the first row only, and expects a statement that is fully bound and selects exactly
// kStudyColumns.
std::optional<StudyRow> One(SQLite::Statement& q) {
  if (!q.executeStep()) return std::nullopt;
  return ReadStudy(q);
}

// The bind call without a value stores NULL.
void BindOptional(SQLite::Statement& q, int index, const std::optional<std::string>& value) {
  if (value)
    q.bind(index, *value);
  else
    q.bind(index);
}

}  // namespace

// The address carries the study's guid rather than the stored cover name; a study without a cover
// gets an empty address.
std::string CoverPath(const StudyRow& study) {
  if (study.coverImage.empty()) return "";
  return "/api/ARStudy/Cover/" + study.guid;
}

DOs::ModelInfo ToModelInfo(const StudyRow& s) {
  DOs::ModelInfo m;
  m.id = s.id;
  m.arStudyGUID = s.guid;
  m.studyUID = s.studyUID;
  m.studyName = s.studyName;
  m.patientUID = s.patientUID;
  m.patientName = s.patientName;
  m.displayName = s.displayName;
  m.patientNamePinYin = s.patientPinYin;
  m.patientBirthday = s.patientBirthday;
  m.patientSex = s.patientSex;
  m.checkDate = s.checkDate;
  m.userID = s.ownerId;
  m.createTime = s.createTime;
  m.height = s.height;
  m.weight = s.weight;
  m.lesionInfo = s.lesionInfo;
  m.studyType = s.studyType;
  m.coverImage = CoverPath(s);
  m.isdefault = s.isDefault ? 1 : 0;
  return m;
}

// The list is taken by value so that the descriptors can be moved out of it. The blob names stay
// behind in the rows and do not reach the result.
DOs::TissueFileInfo ToTissueFileInfo(const StudyRow& s, std::vector<FileRow> files) {
  DOs::TissueFileInfo t;
  t.id = std::to_string(s.id);
  t.arStudyGUID = s.guid;
  t.studyUID = s.studyUID;
  t.studyName = s.studyName;
  t.patientUID = s.patientUID;
  t.patientName = s.patientName;
  t.patientPinYin = s.patientPinYin;
  t.displayName = s.displayName;
  t.patientBirthday = s.patientBirthday;
  t.patientSex = s.patientSex;
  t.checkDate = s.checkDate;
  t.userID = s.ownerId;
  t.createTime = s.createTime;
  t.height = s.height;
  t.weight = s.weight;
  t.studyType = s.studyType;
  t.surgeryType = s.surgeryType;
  t.generateInfo = s.generateInfo;
  for (FileRow& f : files) t.modelFileInfoList.push_back(std::move(f.descriptor));
  return t;
}

// A guid that does not exist and one that belongs to someone else look the same to the caller: no
// row.
std::optional<StudyRow> Visible(SQLite::Database& db, const std::string& guid,
                                const std::string& user) {
  Prepared q(db, std::string("SELECT ") + kStudyColumns +
                     " FROM studies WHERE guid = ? AND (ownerId = ? OR isDefault = 1)");
  q->bind(1, guid);
  q->bind(2, user);
  return One(*q);
}

// Stricter than Visible: a sample is refused even to the account named as its owner, so this is
// the lookup to use before a change.
std::optional<StudyRow> Owned(SQLite::Database& db, const std::string& guid,
                              const std::string& user) {
  Prepared q(db, std::string("SELECT ") + kStudyColumns +
                     " FROM studies WHERE guid = ? AND ownerId = ? AND isDefault = 0");
  q->bind(1, guid);
  q->bind(2, user);
  return One(*q);
}

// Having a row to step to is the whole answer; the selected 1 is not read.
bool HasCopy(SQLite::Database& db, const std::string& user, int32_t sourceStudyId) {
  Prepared q(db, "SELECT 1 FROM studies WHERE ownerId = ? AND sourceStudyId = ?");
  q->bind(1, user);
  q->bind(2, sourceStudyId);
  return q->executeStep();
}

std::optional<StudyRow> ById(SQLite::Database& db, int32_t id) {
  Prepared q(db, std::string("SELECT ") + kStudyColumns + " FROM studies WHERE id = ?");
  q->bind(1, id);
  return One(*q);
}

std::vector<StudyRow> List(SQLite::Database& db, const std::string& user,
                           const StudyFilter& filter) {
  // Numbered parameters such as ?3 can appear many times in the text and are bound once, which the
  // key's repeated tests need. A plain ? would want a value for each occurrence.
  static const QueryDialect kDialect{[](int n) { return "?" + std::to_string(n); },
                                     [](const std::string& column, const std::string& key) {
                                       // With instr, unlike LIKE, the characters % and _ in a key
                                       // are ordinary text.
                                       return "instr(lower(" + column + "), lower(" + key +
                                              ")) > 0";
                                     }};
  Prepared q(db, StudyListQuery(filter, kDialect));
  // Follows the numbering in StudyListQuery step by step: with only a key set, the user is ?1 and
  // the key ?2. A new condition has to be added at the same place in both.
  int bound = 1;
  q->bind(bound, user);
  if (filter.studyType) q->bind(++bound, *filter.studyType);
  if (filter.patientUID) q->bind(++bound, *filter.patientUID);
  if (filter.key) q->bind(++bound, *filter.key);
  std::vector<StudyRow> out;
  while (q->executeStep()) out.push_back(ReadStudy(*q));
  return out;
}

std::vector<FileRow> Files(SQLite::Database& db, const std::string& guid) {
  Prepared q(db, std::string("SELECT ") + kFileColumns +
                     " FROM files WHERE studyGuid = ? ORDER BY position");
  q->bind(1, guid);
  std::vector<FileRow> out;
  while (q->executeStep()) out.push_back(ReadFile(*q));
  return out;
}

std::optional<FileRow> VisibleFile(SQLite::Database& db, const std::string& fileId,
                                   const std::string& user) {
  std::string sql = "SELECT ";
  // The prefix is needed because both joined tables have columns such as id, displayName and
  // lesionInfo, which would be ambiguous on their own.
  for (std::string_view column :
       {"id", "studyGuid", "displayName", "extension", "blob", "uploadTime", "fileSize", "checksum",
        "groupType", "tissueType", "level", "color", "volume", "prosthesisInfo", "lesionInfo"}) {
    // "SELECT " is 7 characters long, so the comma is skipped before the first column only.
    if (sql.size() > 7) sql += ", ";
    sql += "f.";
    sql += column;
  }
  sql +=
      " FROM files f JOIN studies s ON s.guid = f.studyGuid WHERE f.id = ? AND "
      "(s.ownerId = ? OR s.isDefault = 1)";
  Prepared q(db, sql);
  q->bind(1, fileId);
  q->bind(2, user);
  if (!q->executeStep()) return std::nullopt;
  return ReadFile(*q);
}

// Draws random ids until one is free. Nothing reserves the id, so the study should be inserted in
// the same write transaction.
int32_t NewStudyId(SQLite::Database& db) {
  Prepared q(db, "SELECT 1 FROM studies WHERE id = ?");
  for (;;) {
    const int32_t id = Random::PositiveInt32();
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    q->reset();
    q->bind(1, id);
    if (!q->executeStep()) return id;
  }
}

void Insert(SQLite::Database& db, const StudyRow& s) {
  Prepared q(db, std::string("INSERT INTO studies(") + kStudyColumns +
                     ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?)");
  q->bind(1, s.id);
  q->bind(2, s.guid);
  q->bind(3, s.ownerId);
  q->bind(4, s.isDefault ? 1 : 0);
  q->bind(5, s.studyUID);
  q->bind(6, s.studyName);
  q->bind(7, s.patientUID);
  q->bind(8, s.patientName);
  q->bind(9, s.patientPinYin);
  q->bind(10, s.displayName);
  q->bind(11, DateText(s.patientBirthday));
  q->bind(12, s.patientSex);
  q->bind(13, DateText(s.checkDate));
  q->bind(14, DateText(s.createTime));
  q->bind(15, static_cast<int64_t>(s.createdAt));
  q->bind(16, s.height);
  q->bind(17, s.weight);
  q->bind(18, s.lesionInfo);
  q->bind(19, s.studyType);
  q->bind(20, s.surgeryType);
  q->bind(21, s.generateInfo);
  q->bind(22, s.coverImage);
  if (s.sourceStudyId)
    q->bind(23, *s.sourceStudyId);
  else
    q->bind(23);
  q->exec();
}

// The study comes from the argument, not from the descriptor's arStudyGUID, so a descriptor read
// from one study can be stored under another. The descriptor's path is not stored, as ReadFile
// derives it again.
void InsertFile(SQLite::Database& db, const std::string& studyGuid, int position,
                const FileRow& f) {
  const DOs::TissueFileDescriptor& d = f.descriptor;
  Prepared q(db,
             "INSERT INTO files(id, studyGuid, position, displayName, extension, blob, "
             "uploadTime, fileSize, checksum, groupType, tissueType, level, color, volume, "
             "prosthesisInfo, lesionInfo) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
             "?, ?)");
  // Missing texts become empty ones here, while color, prosthesis info and lesion info keep their
  // NULL.
  q->bind(1, d.id.value_or(""));
  q->bind(2, studyGuid);
  q->bind(3, position);
  q->bind(4, d.displayName.value_or(""));
  q->bind(5, d.extension.value_or(""));
  q->bind(6, f.blob);
  q->bind(7, d.uploadTime.value_or(""));
  q->bind(8, d.fileSize);
  q->bind(9, d.checksum.value_or(""));
  q->bind(10, d.groupType);
  q->bind(11, d.tissueType);
  q->bind(12, d.level);
  BindOptional(*q, 13, d.color);
  q->bind(14, static_cast<double>(d.volume));
  BindOptional(*q, 15, d.ProsthesisInfo);
  BindOptional(*q, 16, d.lesionInfo);
  q->exec();
}

// Stored files can be shared between studies. If two studies use one blob, deleting the first
// returns nothing for it; deleting both in one call returns it once, since the sets drop
// duplicates. An unknown guid simply matches no rows.
Orphans Delete(SQLite::Database& db, const std::vector<std::string>& guids) {
  std::set<std::string> blobs, covers;
  Prepared blobQuery(db, "SELECT blob FROM files WHERE studyGuid = ?");
  Prepared coverQuery(db, "SELECT coverImage FROM studies WHERE guid = ?");
  Prepared remove(db, "DELETE FROM studies WHERE guid = ?");
  for (const std::string& guid : guids) {
    blobQuery->reset();
    blobQuery->bind(1, guid);
    while (blobQuery->executeStep()) blobs.insert(blobQuery->getColumn(0).getString());
    coverQuery->reset();
    coverQuery->bind(1, guid);
    if (coverQuery->executeStep() && !coverQuery->getColumn(0).getString().empty())
      covers.insert(coverQuery->getColumn(0).getString());
    remove->reset();
    remove->bind(1, guid);
    remove->exec();
  }
  Orphans out;
  // Usage is checked only after all the studies are gone; checked inside the loop, a blob shared
  // by two studies of the same call would still look used at the first.
  Prepared blobUsed(db, "SELECT 1 FROM files WHERE blob = ? LIMIT 1");
  for (const std::string& blob : blobs) {
    blobUsed->reset();
    blobUsed->bind(1, blob);
    if (!blobUsed->executeStep()) out.blobs.push_back(blob);
  }
  Prepared coverUsed(db, "SELECT 1 FROM studies WHERE coverImage = ? LIMIT 1");
  for (const std::string& cover : covers) {
    coverUsed->reset();
    coverUsed->bind(1, cover);
    if (!coverUsed->executeStep()) out.covers.push_back(cover);
  }
  return out;
}

// Belongs after the commit of the deletion: a rollback brings the rows back, but not the files.
void RemoveOrphans(const Orphans& orphans, const std::filesystem::path& filesDir,
                   const std::filesystem::path& coversDir) {
  std::error_code ec;
  for (const std::string& blob : orphans.blobs)
    if (IsPlainName(blob)) std::filesystem::remove(filesDir / blob, ec);
  for (const std::string& cover : orphans.covers)
    if (IsPlainName(cover)) std::filesystem::remove(coversDir / cover, ec);
}

}  // namespace Orvanta::Server::StudyStore
