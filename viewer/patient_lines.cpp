/*
 * Builds the patient text shown over the model and reduces the results of a combined save to one
 * toast. Both are pure functions of their arguments; the date for the age is passed in, so results
 * do not depend on the clock.
 */
#include "viewer/patient_lines.h"

#include <cstdio>

namespace Orvanta::Panel::Component {
namespace {

// Pads to two digits, so month 5 becomes "05".
std::string TwoDigits(int v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", v);
  return buffer;
}

}  // namespace

std::string getSexStr(int32_t sex) {
  if (sex == 1) return "男";
  if (sex == -1) return "其他";
  return "女";
}

std::string PatientLines(const DOs::TissueFileInfo& record, DateTime today) {
  std::string text;
  if (record.patientName) text += *record.patientName + "\n";
  if (record.patientUID) text += "PID:" + *record.patientUID + "\n";
  const DateTime& birth = record.patientBirthday;
  // Year 1 stands for "no birth date". The sex is still printed then, on a line of its own.
  if (birth.Year() == 1) {
    text += getSexStr(record.patientSex) + "\n";
  } else {
    text += std::to_string(birth.Year()) + "/" + TwoDigits(birth.Month()) + "/" +
            TwoDigits(birth.Day()) + " " + getSexStr(record.patientSex) + " " +
            std::to_string(AgeOn(birth, today)) + "岁\n";
  }
  // Height ends with a space and no line break, so the weight continues its line: "172cm 70kg".
  if (record.height != 0) text += std::to_string(record.height) + "cm ";
  if (record.weight != 0) text += std::to_string(record.weight) + "kg\n";
  if (record.checkDate.Year() != 1) text += record.checkDate.ToString();
  return text;
}

SaveToast CombineSaveResults(std::optional<bool> tissue, std::optional<bool> overlays, bool failed,
                             bool overlaysNotLoaded) {
  const SaveToast ok{"保存成功", SaveToastKind::Success};
  // The order of the checks sets the priority: an error outranks any result, so tissue = true with
  // failed = true still reports failure.
  if (failed) return {"保存失败", SaveToastKind::Error};
  if (overlaysNotLoaded) return {"保存失败：测量数据未能加载，未上传", SaveToastKind::Error};
  if (tissue && overlays) {
    if (*tissue && *overlays) return ok;
    if (!*tissue && !*overlays) return {"保存失败", SaveToastKind::Error};
    // Exactly one of the two failed here, and the toast names that one.
    return {*tissue ? "图元编辑保存失败" : "组织修改保存失败", SaveToastKind::Error};
  }
  if (tissue) return *tissue ? ok : SaveToast{"组织修改保存失败", SaveToastKind::Error};
  if (overlays) return *overlays ? ok : SaveToast{"图元编辑保存失败", SaveToastKind::Error};
  // With neither result present there is no success to report.
  return {"保存失败", SaveToastKind::Error};
}

}  // namespace Orvanta::Panel::Component
