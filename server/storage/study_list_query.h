#pragma once
// The study columns and the study list's query, one text for both backends.
#include <functional>
#include <string>

#include "server/storage/rows.h"

namespace Orvanta::Server {

inline constexpr const char* kStudyColumns =
    "id, guid, ownerId, isDefault, studyUID, studyName, patientUID, patientName, patientPinYin, "
    "displayName, patientBirthday, patientSex, checkDate, createTime, createdAt, height, weight, "
    "lesionInfo, studyType, surgeryType, generateInfo, coverImage, sourceStudyId";

// The placeholder of the n-th bound value (1 based), and a case-insensitive substring test
// of a column against a placeholder, as the backend spells them.
struct QueryDialect {
  std::function<std::string(int)> placeholder;
  std::function<std::string(const std::string& column, const std::string& placeholder)> contains;
};

// The list of `filter`'s studies of a user. Only the filter's conditions are in the text
// (a condition switched off by a NULL value keeps PostgreSQL from reusing its plan). The
// values bind in this order: the user, then the study type, the patient UID and the key,
// each only when the filter has it.
std::string StudyListQuery(const StudyFilter& filter, const QueryDialect& dialect);

}  // namespace Orvanta::Server
