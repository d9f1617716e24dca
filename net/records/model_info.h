#pragma once
// Study records of the service: the study, study list pages, folders, departments.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/date_time.h"
#include "core/record/record.h"

namespace Orvanta::DOs {

// One study: one examination of one patient reconstructed into a model.
struct ModelInfo {
  static constexpr std::string_view TypeName = "ModelInfo";

  int32_t id = 0;
  std::optional<std::string> arStudyGUID;
  std::optional<std::string> studyUID;
  std::optional<std::string> studyName;
  std::optional<std::string> patientUID;
  std::optional<std::string> patientName;
  std::optional<std::string> displayName;
  std::optional<std::string> patientNamePinYin;
  DateTime patientBirthday;  // Min() means unknown
  int32_t patientSex = 0;
  DateTime checkDate;
  std::optional<std::string> userID;
  DateTime createTime;
  int32_t height = 0;
  int32_t weight = 0;
  std::optional<std::string> lesionInfo;
  int32_t studyType = 0;  // 2 liver, 5 orthopaedics
  std::optional<std::string> coverImage;
  int32_t isdefault = 0;  // 1: a sample study every user sees

  template <class V>
  void visit(V& v) {
    v("id", id);
    v("arStudyGUID", arStudyGUID);
    v("studyUID", studyUID);
    v("studyName", studyName);
    v("patientUID", patientUID);
    v("patientName", patientName);
    v("displayName", displayName);
    v("patientNamePinYin", patientNamePinYin);
    v("patientBirthday", patientBirthday);
    v("patientSex", patientSex);
    v("checkDate", checkDate);
    v("userID", userID);
    v("createTime", createTime);
    v("height", height);
    v("weight", weight);
    v("lesionInfo", lesionInfo);
    v("studyType", studyType);
    v("coverImage", coverImage);
    v("isdefault", isdefault);
  }
  bool operator==(const ModelInfo&) const = default;
};

// One entry of the study list; more than one study of the patient makes it a folder.
struct ModelListInfo {
  static constexpr std::string_view TypeName = "ModelListInfo";

  int32_t count = 0;
  int32_t age = 0;
  ModelInfo arStudies;  // a single study despite the name

  template <class V>
  void visit(V& v) {
    v("count", count);
    v("age", age);
    v("arStudies", arStudies);
  }
  bool operator==(const ModelListInfo&) const = default;
};

// One page of the study list.
struct ModelDataInfo {
  static constexpr std::string_view TypeName = "ModelDataInfo";

  int32_t num = 0;      // total number of entries
  int32_t fileNum = 0;  // newly uploaded studies
  std::vector<ModelListInfo> studyList;
  std::optional<std::string> departmentType;  // set by the client, not the service

  template <class V>
  void visit(V& v) {
    v("num", num);
    v("fileNum", fileNum);
    v("studyList", studyList);
    v("departmentType", departmentType);
  }
  bool operator==(const ModelDataInfo&) const = default;
};

// One page of a patient's folder.
struct FloderDetail {
  static constexpr std::string_view TypeName = "FloderDetail";

  int32_t Count = 0;
  std::vector<ModelInfo> ArStudies;

  template <class V>
  void visit(V& v) {
    v("Count", Count);
    v("ArStudies", ArStudies);
  }
  bool operator==(const FloderDetail&) const = default;
};

// One department tab; `type` is sent as "StudyType".
struct DepartmentInfo {
  static constexpr std::string_view TypeName = "DepartmentInfo";

  std::optional<std::string> id;
  std::optional<std::string> name;
  std::optional<std::string> type;

  template <class V>
  void visit(V& v) {
    v("id", id);
    v("name", name);
    v("type", type);
  }
  bool operator==(const DepartmentInfo&) const = default;
};

}  // namespace Orvanta::DOs
