/*
 * Reads and replaces one JSON body per user, study and annotation kind. The kind selects a pair of
 * fixed statements, and both functions bind user and study in the same positions, so a new kind
 * needs only its table and a case in For.
 */
#include "server/storage/annotation_store.h"

#include <stdexcept>

#include "server/storage/database.h"

namespace Orvanta::Server::AnnotationStore {
namespace {

// The statements of each kind are fixed texts: nothing from a request names a table.
struct Statements {
  const char* select;
  const char* upsert;
};

Statements For(Annotation kind) {
  switch (kind) {
    case Annotation::TissueChanges:
      // The upsert relies on a unique key over userId and studyGuid: a second save hits the
      // conflict and overwrites the body in place, with excluded.body being the newly offered
      // text.
      return {"SELECT body FROM tissue_changes WHERE userId = ? AND studyGuid = ?",
              "INSERT INTO tissue_changes(userId, studyGuid, body) VALUES(?, ?, ?) "
              "ON CONFLICT(userId, studyGuid) DO UPDATE SET body = excluded.body"};
    case Annotation::Overlays:
      return {"SELECT body FROM overlays WHERE userId = ? AND studyGuid = ?",
              "INSERT INTO overlays(userId, studyGuid, body) VALUES(?, ?, ?) "
              "ON CONFLICT(userId, studyGuid) DO UPDATE SET body = excluded.body"};
  }
  throw std::logic_error("unknown annotation kind");
}

}  // namespace

std::optional<std::string> Stored(SQLite::Database& db, Annotation kind, const std::string& user,
                                  const std::string& studyGuid) {
  Prepared q(db, For(kind).select);
  q->bind(1, user);
  q->bind(2, studyGuid);
  // No row gives nullopt, which callers can tell apart from a stored empty body.
  if (!q->executeStep()) return std::nullopt;
  // The text is copied out before q is destroyed, since its destructor resets the statement.
  return q->getColumn(0).getString();
}

void Store(SQLite::Database& db, Annotation kind, const std::string& user,
           const std::string& studyGuid, const std::string& body) {
  Prepared q(db, For(kind).upsert);
  q->bind(1, user);
  q->bind(2, studyGuid);
  q->bind(3, body);
  q->exec();
}

}  // namespace Orvanta::Server::AnnotationStore
