#pragma once
// The study library's service calls: addresses and bodies, built from the request
// values with every value percent-encoded.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/records/model_info.h"

namespace Orvanta::Library {

// "api/ARStudy/GetARStudyList?UserID=..&pageSize=..&pageNum=..&IsUp2Down=False&StudyType=..
// &isDefault=1", then "&LastTime=" + the stored time of the department when there is one.
std::string StudyListUrl(const std::string& userId, int32_t pageSize, int32_t pageNum,
                         const std::string& departmentType,
                         const std::optional<std::string>& lastTime);

// "api/ARStudy/FindARStudyList?UserID=..&PatientUID=..&pageSize=..&pageNum=..".
std::string FolderUrl(const std::string& userId, const std::string& patientUID, int32_t pageSize,
                      int32_t pageNum);

// "api/ARStudy/GetARStudyList?UserID=..&pageSize=..&pageNum=..&key=..&IsUp2Down=False", then
// "&StudyType=" + the department unless it is "-1" (all).
std::string SearchUrl(const std::string& userId, int32_t pageSize, int32_t pageNum,
                      const std::string& key, const std::string& departmentType);

// "api/ARAuth/logoff?id=" + user id.
std::string LogoffUrl(const std::string& userId);

// {"userId", "PatientCaseIds", "sharerId"}: the accepting user, the study ids and the
// sharer's user id from the message (the service copies only the sharer's studies).
std::string AcceptShareBody(const std::string& userId, const std::vector<int32_t>& ids,
                            const std::string& sharerId);

// {"UserID", "PatientIDs", "ARStudyGuid"}: folder entries (count > 1) by patient, the
// others by study GUID.
std::string BatchDeleteBody(const std::string& userId,
                            const std::vector<DOs::ModelListInfo>& selection);

}  // namespace Orvanta::Library
