/*
 * Builds the SELECT of the study list piece by piece, taking a new placeholder number for each
 * condition it adds, so callers bind values in that same order.
 */
#include "server/storage/study_list_query.h"

namespace Orvanta::Server {

std::string StudyListQuery(const StudyFilter& filter, const QueryDialect& dialect) {
  int bound = 1;
  const std::string user = dialect.placeholder(bound);
  std::string sql = std::string("SELECT ") + kStudyColumns + " FROM studies WHERE ";
  // The parentheses keep the OR from taking in the conditions appended after it.
  sql += filter.includeSamples ? "(ownerId = " + user + " OR isDefault = 1)"
                               : "(ownerId = " + user + " AND isDefault = 0)";
  if (filter.studyType) sql += " AND studyType = " + dialect.placeholder(++bound);
  if (filter.patientUID) sql += " AND patientUID = " + dialect.placeholder(++bound);
  if (filter.key) {
    // One bound value serves all the column tests; with a study type but no patient UID it is
    // number 3.
    const std::string key = dialect.placeholder(++bound);
    const char* columns[] = {"studyName",  "displayName", "patientName",     "patientPinYin",
                             "patientUID", "studyUID",    "CAST(id AS TEXT)"};
    sql += " AND (";
    bool first = true;
    for (const char* column : columns) {
      if (!first) sql += " OR ";
      first = false;
      sql += dialect.contains(column, key);
    }
    sql += ")";
  }
  sql += " ORDER BY isDefault, createdAt DESC, id";
  return sql;
}

}  // namespace Orvanta::Server
