/*
 * Builds the library's display strings from counts, dates and user or study records. The functions
 * are independent, keep no state and return plain text, apart from the colour markup put around an
 * age.
 */
#include "library/library_texts.h"

#include "core/text/text.h"

namespace Orvanta::Library {

std::string ArchiveTitle(int32_t count) {
  return "所有存档（" + std::to_string(count) + "）";
}

std::string SearchTitle(int32_t count) {
  return "相关结果 | 共" + std::to_string(count) + "项模型";
}

std::string SelectionTitle(size_t count) {
  return "已选择" + std::to_string(count) + "项";
}

std::string NewStudiesText(int32_t fileNum) {
  return "已有" + std::to_string(fileNum) + "例新模型上传成功";
}

std::string NameAndAgeText(const DOs::ModelInfo& study, DateTime today) {
  const std::string& name = Text::OrEmpty(study.patientName);
  // The minimum date stands for an unknown birthday, so no age is computed from it.
  if (study.patientBirthday.IsMin()) return name;
  return name + "  <color=#C9D3E6>" + std::to_string(AgeOn(study.patientBirthday, today)) +
         "岁</color>";
}

std::string TimeText(DateTime checkDate) {
  return checkDate.ToString();
}

std::string DisplayName(const DOs::UserLoginInfo& user) {
  const std::string& name = Text::OrEmpty(user.name);
  if (!name.empty()) return name;
  // Reached only without a name. "13812345678" gives "138****5678"; a shorter "12345" has two
  // characters after the third, and these give way to the same four stars: "123****".
  std::string phone = Text::OrEmpty(user.phone);
  // Characters 4 to 7 (a phone number is ASCII digits).
  if (phone.size() > 3) phone.replace(3, std::min<size_t>(4, phone.size() - 3), "****");
  return phone;
}

std::string UseDayText(DateTime createTime, DateTime now) {
  int64_t days = 0;
  // Whole days only: 47 hours count as 1. An unset or future creation time leaves 0.
  if (!createTime.IsMin() && now > createTime)
    days = std::chrono::duration_cast<std::chrono::hours>(now - createTime).count() / 24;
  return "使用览晰3D已经" + std::to_string(days) + "天了";
}

std::string ClearCacheQuestion(uint64_t bytes) {
  // Integer division rounds down, so 1572864 bytes (1.5 MB) read "1MB".
  return "当前缓存" + std::to_string(bytes / 1048576) + "MB" + ",\n是否确认清除缓存？";
}

}  // namespace Orvanta::Library
