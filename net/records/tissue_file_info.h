#pragma once
// Study tissue records: the study with its files, lesion figures and saved edits.
// TissueFileInfo and TissueFileDescriptor are also tables of the local database.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/buffer/byte_buffer.h"
#include "core/record/date_time.h"
#include "core/record/record.h"

namespace Orvanta::DOs {

// The saved edit of one object.
struct TissueChangeInfo {
  static constexpr std::string_view TypeName = "TissueChangeInfo";

  std::optional<std::string> name;  // the object's name as built
  std::optional<std::string> modifiedName;
  // RGBA, four integers 0..255; a list counts only with exactly four entries.
  std::optional<std::vector<int32_t>> color;
  std::optional<std::vector<int32_t>> modifiedColor;

  template <class V>
  void visit(V& v) {
    v("name", name);
    v("modifiedName", modifiedName);
    v("color", color);
    v("modifiedColor", modifiedColor);
  }
  bool operator==(const TissueChangeInfo&) const = default;
};

// The saved edits of one user for one study.
struct TissueChange {
  static constexpr std::string_view TypeName = "TissueChange";

  std::optional<std::string> userID;
  std::optional<std::string> arStudyGUID;
  std::vector<TissueChangeInfo> tissueChangeInfos;

  template <class V>
  void visit(V& v) {
    v("userID", userID);
    v("arStudyGUID", arStudyGUID);
    v("tissueChangeInfos", tissueChangeInfos);
  }
  bool operator==(const TissueChange&) const = default;
};

// Lesion figures, carried as JSON text in a lesion descriptor's lesionInfo.
struct FcousInfo {
  static constexpr std::string_view TypeName = "FcousInfo";

  float LD = 0;  // long diameter
  float PD = 0;  // perpendicular diameter
  float MaxCT = 0;
  float MinCT = 0;
  float MeanCT = 0;
  float MaxSliceArea = 0;

  // "LD = {0}, PD = {1}, MaxCT = {2}, MinCT={3}, MeanCT={4}, MaxSliceArea = {5}"
  std::string ToString() const;

  template <class V>
  void visit(V& v) {
    v("LD", LD);
    v("PD", PD);
    v("MaxCT", MaxCT);
    v("MinCT", MinCT);
    v("MeanCT", MeanCT);
    v("MaxSliceArea", MaxSliceArea);
  }
  bool operator==(const FcousInfo&) const = default;
};

// One model file and the tissue it holds.
struct TissueFileDescriptor {
  static constexpr std::string_view TypeName = "TissueFileDescriptor";

  std::optional<std::string> id;  // file id: download path part, cache file name
  std::optional<std::string> displayName;
  std::optional<std::string> extension;  // ".PLY" in any case selects the PLY reader
  std::optional<std::string> path;
  std::optional<std::string> arStudyGUID;
  std::optional<std::string> uploadTime;
  int32_t fileSize = 0;
  std::optional<std::string> checksum;
  int32_t groupType = 0;  // ObjectType: 3 lesion, 4 face, 5 prosthesis
  int32_t tissueType = 0;
  int32_t level = 0;
  std::optional<std::string> color;                  // only its presence counts
  float volume = 0;                                  // cm³
  std::optional<std::string> ProsthesisInfo;         // JSON text of a ProsthesisInfo
  std::optional<std::string> lesionInfo;             // JSON text of a FcousInfo
  Common::ByteBuffer fileData;                       // the file once loaded, shared
  std::optional<TissueChangeInfo> tissueChangeInfo;  // attached on load

  // "id = {0}, groupType = {1}, lesionInfo = {2}, color={3}, volume={4}"
  std::string ToString() const;

  template <class V>
  void visit(V& v) {
    v("id", id, Field::PrimaryKey);
    v("displayName", displayName);
    v("extension", extension);
    v("path", path);
    v("arStudyGUID", arStudyGUID);
    v("uploadTime", uploadTime);
    v("fileSize", fileSize);
    v("checksum", checksum);
    v("groupType", groupType);
    v("tissueType", tissueType);
    v("level", level);
    v("color", color);
    v("volume", volume);
    v("ProsthesisInfo", ProsthesisInfo);
    v("lesionInfo", lesionInfo, Field::NotStored);
    v("fileData", fileData, Field::NotStored | Field::NoJson);
    v("tissueChangeInfo", tissueChangeInfo, Field::NotStored);
  }
  bool operator==(const TissueFileDescriptor&) const = default;
};

// The study with its patient data and files.
struct TissueFileInfo {
  static constexpr std::string_view TypeName = "TissueFileInfo";

  std::optional<std::string> id;
  std::optional<std::string> arStudyGUID;  // names the study's cache directory
  std::optional<std::string> studyUID;
  std::optional<std::string> studyName;
  std::optional<std::string> patientUID;
  std::optional<std::string> patientName;
  std::optional<std::string> patientPinYin;
  std::optional<std::string> displayName;
  DateTime patientBirthday;  // year 1: not given
  int32_t patientSex = 0;    // 1 male, -1 other, else female
  DateTime checkDate;        // year 1: not given
  std::optional<std::string> userID;
  DateTime createTime;
  int32_t height = 0;  // cm, 0: not given
  int32_t weight = 0;  // kg, 0: not given
  int32_t studyType = 0;
  int32_t surgeryType = 0;                              // 0 hip, otherwise knee
  std::optional<std::string> generateInfo;              // JSON text; empty or "null": none
  std::vector<TissueFileDescriptor> modelFileInfoList;  // in server order

  // Attaches saved edits: a null list changes nothing; otherwise each descriptor gets the
  // first entry whose name equals its displayName exactly, or none, whatever the count.
  void setTissueChangeInfos(const std::optional<std::vector<TissueChangeInfo>>& list);

  template <class V>
  void visit(V& v) {
    v("id", id, Field::PrimaryKey);
    v("arStudyGUID", arStudyGUID, Field::Unique);
    v("studyUID", studyUID);
    v("studyName", studyName);
    v("patientUID", patientUID);
    v("patientName", patientName);
    v("patientPinYin", patientPinYin);
    v("displayName", displayName);
    v("patientBirthday", patientBirthday);
    v("patientSex", patientSex);
    v("checkDate", checkDate);
    v("userID", userID);
    v("createTime", createTime);
    v("height", height);
    v("weight", weight);
    v("studyType", studyType);
    v("surgeryType", surgeryType);
    v("generateInfo", generateInfo);
    v("modelFileInfoList", modelFileInfoList, Field::NotStored);
  }
  bool operator==(const TissueFileInfo&) const = default;
};

}  // namespace Orvanta::DOs
