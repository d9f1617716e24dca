#pragma once
// The user's own tissue edits and measurement overlays of a study, each kept as one JSON
// body per user and study.
#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <string>

#include "server/storage/rows.h"

namespace Orvanta::Server {

namespace AnnotationStore {

std::optional<std::string> Stored(SQLite::Database& db, Annotation kind, const std::string& user,
                                  const std::string& studyGuid);
// Replaces what the user had stored of that kind for the study.
void Store(SQLite::Database& db, Annotation kind, const std::string& user,
           const std::string& studyGuid, const std::string& body);

}  // namespace AnnotationStore
}  // namespace Orvanta::Server
