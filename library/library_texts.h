#pragma once
// The texts the study library shows, computed from the records.
#include <cstdint>
#include <string>

#include "core/record/date_time.h"
#include "net/records/model_info.h"
#include "net/records/user_login_info.h"

namespace Orvanta::Library {

// "所有存档（{0}）"
std::string ArchiveTitle(int32_t count);
// "相关结果 | 共{0}项模型"
std::string SearchTitle(int32_t count);
// "已选择{0}项"
std::string SelectionTitle(size_t count);
// "已有{0}例新模型上传成功"
std::string NewStudiesText(int32_t fileNum);

// The name, or for a known birthday "{name}  <color=#C9D3E6>{age}岁</color>" with the age
// on `today`.
std::string NameAndAgeText(const DOs::ModelInfo& study, DateTime today);
// "yyyy-MM-dd HH:mm:ss"
std::string TimeText(DateTime checkDate);

// The user's name, or when it is empty the phone number with its 4th to 7th characters
// replaced by "****".
std::string DisplayName(const DOs::UserLoginInfo& user);
// "使用览晰3D已经" + whole days since the account was made + "天了".
std::string UseDayText(DateTime createTime, DateTime now);
// "当前缓存" + whole MB + "MB" + ",\n是否确认清除缓存？"
std::string ClearCacheQuestion(uint64_t bytes);

}  // namespace Orvanta::Library
