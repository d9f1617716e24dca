/*
 * Gives the store's tests a set of record types and builders that fill them with known values. A
 * visitor passed to visit receives each field with its column name and, where needed, a marker,
 * and the order of those calls becomes the column order of the generated SQL. Defaulted equality
 * lets a test compare whole records, for instance one written and one read back. The builders set
 * only what a test usually needs and leave the rest at the defaults.
 */
#pragma once
// Records with the field kinds and markers of the tables the app stores, and a
// temporary data directory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/date_time.h"
#include "core/record/record.h"
#include "core/test/temp_dir.h"

namespace Orvanta::Utilities::Testing {

struct TissueFileDescriptor {
  static constexpr std::string_view TypeName = "TissueFileDescriptor";
  std::optional<std::string> id;
  std::optional<std::string> displayName;
  std::optional<std::string> arStudyGUID;
  int32_t groupType = 0;
  float volume = 0;
  std::optional<std::string> lesionInfo;
  std::vector<uint8_t> fileData;

  template <class V>
  void visit(V& v) {
    v("id", id, Field::PrimaryKey);
    v("displayName", displayName);
    v("arStudyGUID", arStudyGUID);
    v("groupType", groupType);
    v("volume", volume);
    // NotStored keeps a field in the record but out of the table, so this type has seven fields
    // and five columns.
    v("lesionInfo", lesionInfo, Field::NotStored);
    v("fileData", fileData, Field::NotStored);
  }
  // Equality also covers the NotStored fields. A record read back from its table can match the
  // original only if those fields were left at their defaults.
  bool operator==(const TissueFileDescriptor&) const = default;
};

struct TissueFileInfo {
  static constexpr std::string_view TypeName = "TissueFileInfo";
  std::optional<std::string> id;
  std::optional<std::string> arStudyGUID;
  std::optional<std::string> patientName;
  DateTime patientBirthday;
  DateTime checkDate;
  int32_t height = 0;
  std::vector<TissueFileDescriptor> modelFileInfoList;

  template <class V>
  void visit(V& v) {
    v("id", id, Field::PrimaryKey);
    // Unique adds a constraint beside the primary key: two studies with different ids still
    // conflict when they share this value.
    v("arStudyGUID", arStudyGUID, Field::Unique);
    v("patientName", patientName);
    v("patientBirthday", patientBirthday);
    v("checkDate", checkDate);
    v("height", height);
    // A list of records has no column type, so the marker is required; without it SchemaOf would
    // throw, as it does for UnmarkedList.
    v("modelFileInfoList", modelFileInfoList, Field::NotStored);
  }
  bool operator==(const TissueFileInfo&) const = default;
};

struct ARLiverVolumeFormulaModel {
  static constexpr std::string_view TypeName = "ARLiverVolumeFormulaModel";
  std::optional<std::string> id;
  std::optional<std::string> userId;
  std::optional<std::string> type;
  std::optional<std::string> formula;
  int32_t isDefault = 0;

  template <class V>
  void visit(V& v) {
    v("id", id, Field::PrimaryKey);
    v("userId", userId);
    v("type", type);
    v("formula", formula);
    v("isDefault", isDefault);
  }
  bool operator==(const ARLiverVolumeFormulaModel&) const = default;
};

// Every kind of column the mapper supports.
struct AllKinds {
  static constexpr std::string_view TypeName = "AllKinds";
  // An integer key, unlike the text keys of the other records, so both kinds of key get covered.
  int64_t key = 0;
  bool flag = false;
  uint16_t small = 0;
  int64_t big = 0;
  double real = 0;
  float single = 0;
  std::string text;
  std::optional<std::string> maybeText;
  std::optional<int32_t> maybeNumber;
  DateTime when;
  std::optional<DateTime> maybeWhen;
  std::vector<uint8_t> bytes;

  template <class V>
  void visit(V& v) {
    v("key", key, Field::PrimaryKey);
    v("flag", flag);
    v("small", small);
    v("big", big);
    v("real", real);
    v("single", single);
    v("text", text);
    v("maybeText", maybeText);
    v("maybeNumber", maybeNumber);
    // WHEN is an SQL keyword, so this column works only because the generated statements quote
    // their identifiers.
    v("when", when);
    v("maybeWhen", maybeWhen);
    v("bytes", bytes);
  }
  bool operator==(const AllKinds&) const = default;
};

using Orvanta::Testing::TempDir;

inline TissueFileDescriptor Descriptor(std::string id, std::string name, int32_t groupType = 0) {
  TissueFileDescriptor d{};
  d.id = std::move(id);
  d.displayName = std::move(name);
  // The same value for every descriptor is fine here, because this column is not marked Unique in
  // the descriptor's table.
  d.arStudyGUID = "0123456789abcdef0123456789abcdef";
  d.groupType = groupType;
  // 12.5 has an exact binary form, so it survives the trip from float to a REAL column and back
  // without rounding.
  d.volume = 12.5f;
  return d;
}

// Callers that store several studies must pass a different guid for each, since that column is
// Unique.
inline TissueFileInfo Study(std::string id, std::string guid) {
  TissueFileInfo s{};
  s.id = std::move(id);
  s.arStudyGUID = std::move(guid);
  // Text outside ASCII, so that an encoding mistake on the way to the database and back shows up
  // in a comparison.
  s.patientName = "张三";
  s.checkDate = *DateTime::FromParts(2023, 4, 5, 6, 7, 8);
  s.height = 172;
  return s;
}

// The four strings are positional and share one type, so the compiler will not notice two of them
// swapped.
inline ARLiverVolumeFormulaModel Formula(std::string id, std::string userId, std::string type,
                                         std::string formula, int32_t isDefault = 0) {
  ARLiverVolumeFormulaModel f{};
  f.id = std::move(id);
  f.userId = std::move(userId);
  f.type = std::move(type);
  f.formula = std::move(formula);
  f.isDefault = isDefault;
  return f;
}

}  // namespace Orvanta::Utilities::Testing
