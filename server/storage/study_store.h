#pragma once
// Studies and their model files in the service database. A study is visible to its
// owner and, when it is a sample study, to every user; only owners change studies.
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/rows.h"

namespace Orvanta::Server {

namespace StudyStore {

// The study list address of a study's cover, below the image host.
std::string CoverPath(const StudyRow& study);

DOs::ModelInfo ToModelInfo(const StudyRow& study);
DOs::TissueFileInfo ToTissueFileInfo(const StudyRow& study, std::vector<FileRow> files);

std::optional<StudyRow> Visible(SQLite::Database& db, const std::string& guid,
                                const std::string& user);
std::optional<StudyRow> Owned(SQLite::Database& db, const std::string& guid,
                              const std::string& user);
std::optional<StudyRow> ById(SQLite::Database& db, int32_t id);
// Newest first; samples after the user's own studies.
std::vector<StudyRow> List(SQLite::Database& db, const std::string& user,
                           const StudyFilter& filter);

std::vector<FileRow> Files(SQLite::Database& db, const std::string& guid);
// A file of a study visible to the user.
std::optional<FileRow> VisibleFile(SQLite::Database& db, const std::string& fileId,
                                   const std::string& user);

// Whether the user already holds a copy of the study.
bool HasCopy(SQLite::Database& db, const std::string& user, int32_t sourceStudyId);

int32_t NewStudyId(SQLite::Database& db);
void Insert(SQLite::Database& db, const StudyRow& study);
void InsertFile(SQLite::Database& db, const std::string& studyGuid, int position,
                const FileRow& file);

// Removes the studies (files, edits and overlays go with them) and returns the names
// of stored files and covers that no study refers to any more.
using Server::Orphans;
Orphans Delete(SQLite::Database& db, const std::vector<std::string>& guids);
// Removes the orphans' files; a stored name that is not one plain file name (a
// tampered row) is left alone, so that nothing outside the two directories goes.
void RemoveOrphans(const Orphans& orphans, const std::filesystem::path& filesDir,
                   const std::filesystem::path& coversDir);

}  // namespace StudyStore
}  // namespace Orvanta::Server
