/*
 * Builds the query addresses and JSON bodies for the study library's service calls; nothing is
 * sent from here. Text values pass through UrlEncode, so an "&" or "=" inside one cannot start
 * another parameter, while integers are plain digits and go in directly.
 */
#include "library/library_calls.h"

#include "core/record/json.h"
#include "core/text/text.h"
#include "net/network_link.h"
#include "net/url_encode.h"

namespace Orvanta::Library {

using Common::UrlEncode;

std::string StudyListUrl(const std::string& userId, int32_t pageSize, int32_t pageNum,
                         const std::string& departmentType,
                         const std::optional<std::string>& lastTime) {
  std::string url = Define::NetworkLink::GetModelList() + "?UserID=" + UrlEncode(userId) +
                    "&pageSize=" + std::to_string(pageSize) +
                    "&pageNum=" + std::to_string(pageNum) +
                    "&IsUp2Down=False&StudyType=" + UrlEncode(departmentType) + "&isDefault=1";
  // Without a stored time the parameter is left out entirely, not sent empty.
  if (lastTime) url += "&LastTime=" + UrlEncode(*lastTime);
  return url;
}

std::string FolderUrl(const std::string& userId, const std::string& patientUID, int32_t pageSize,
                      int32_t pageNum) {
  return Define::NetworkLink::GetFloderDetail() + "?UserID=" + UrlEncode(userId) +
         "&PatientUID=" + UrlEncode(patientUID) + "&pageSize=" + std::to_string(pageSize) +
         "&pageNum=" + std::to_string(pageNum);
}

std::string SearchUrl(const std::string& userId, int32_t pageSize, int32_t pageNum,
                      const std::string& key, const std::string& departmentType) {
  std::string url = Define::NetworkLink::GetModelList() + "?UserID=" + UrlEncode(userId) +
                    "&pageSize=" + std::to_string(pageSize) +
                    "&pageNum=" + std::to_string(pageNum) + "&key=" + UrlEncode(key) +
                    "&IsUp2Down=False";
  // "-1" stands for all departments and is expressed by leaving StudyType out. StudyListUrl
  // differs: it sends the department whatever its value.
  if (departmentType != "-1") url += "&StudyType=" + UrlEncode(departmentType);
  return url;
}

std::string LogoffUrl(const std::string& userId) {
  return Define::NetworkLink::logoff() + "?id=" + UrlEncode(userId);
}

std::string AcceptShareBody(const std::string& userId, const std::vector<int32_t>& ids,
                            const std::string& sharerId) {
  Json::Value body = Json::Value::object();
  body["userId"] = userId;
  // Creating the array first means an empty id list still sends the key, with [] as its value.
  body["PatientCaseIds"] = Json::Value::array();
  for (const int32_t id : ids) body["PatientCaseIds"].push_back(id);
  body["sharerId"] = sharerId;
  return Json::Dump(body);
}

std::string BatchDeleteBody(const std::string& userId,
                            const std::vector<DOs::ModelListInfo>& selection) {
  Json::Value body = Json::Value::object();
  body["UserID"] = userId;
  body["PatientIDs"] = Json::Value::array();
  body["ARStudyGuid"] = Json::Value::array();
  for (const DOs::ModelListInfo& entry : selection) {
    // Each entry lands in exactly one of the two lists. One with count 3 adds its patient UID,
    // which covers the folder, while one with count 1 adds only its study GUID. Both arrays exist
    // from the start, so a selection without folders sends an empty PatientIDs.
    if (entry.count > 1)
      body["PatientIDs"].push_back(Text::OrEmpty(entry.arStudies.patientUID));
    else
      body["ARStudyGuid"].push_back(Text::OrEmpty(entry.arStudies.arStudyGUID));
  }
  return Json::Dump(body);
}

}  // namespace Orvanta::Library
