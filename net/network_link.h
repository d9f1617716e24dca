#pragma once
// Addresses of the study service: the base address `Host` (a setting), the cover-image
// prefix `ImageHost` derived from it, and one address per endpoint (Host + path).
// Values appended to an address or put into its query go through net/url_encode.h.
#include <string>
#include <string_view>

namespace Orvanta::Define {

// The endpoint paths below Host; plain constants, so the stand-in service routes by
// the same text.
struct EndpointPath {
  static constexpr std::string_view Login = "api/ARAuth/login";
  static constexpr std::string_view logout = "api/ARAuth/logout";
  static constexpr std::string_view logoff = "api/ARAuth/logoff";
  static constexpr std::string_view SingleSignOn = "api/ARAuth/clients";
  static constexpr std::string_view SendSMS = "api/SmsMessage/sendSms/";
  static constexpr std::string_view CheckSMSCode = "api/SmsMessage/checkSmCode";
  static constexpr std::string_view CheckPhoneNum = "api/ARAuth/checkPhone";
  static constexpr std::string_view Register = "api/ARAuth/Register";
  static constexpr std::string_view ModifyPwd = "api/ARAuth/update";
  static constexpr std::string_view updateUserInfo = "api/ARUser/update";
  static constexpr std::string_view GetFileInfo = "api/ARStudy/GetARStudyAgg/";
  static constexpr std::string_view DownloadFile = "api/ARFile/download/";
  static constexpr std::string_view GetModelList = "api/ARStudy/GetARStudyList";
  static constexpr std::string_view GetDepartmentList = "api/Department";
  static constexpr std::string_view GetFloderDetail = "api/ARStudy/FindARStudyList";
  static constexpr std::string_view DeleteModeInfoList = "api/ARStudy/BatchDelete";
  static constexpr std::string_view FeedBackSubmit = "api/ARUserSuggest";
  static constexpr std::string_view ShareModeInfo = "api/ARStudy/ShareARStudy";
  static constexpr std::string_view TissueChange = "api/TissueState/TissueChange";
  static constexpr std::string_view Holo_Overlay = "api/AROverlay";
  static constexpr std::string_view GetPolicyVersion = "api/PrivacyPolicy";
  static constexpr std::string_view Holo_LiverVolumeFormula = "api/ARCourageFormula";
  static constexpr std::string_view Holo_UpdateLiverVolumeFormula = "api/ARCourageFormula/update";
  static constexpr std::string_view QueryFileList = "api/ARFile/FindByARStudy";
};

class NetworkLink {
 public:
  NetworkLink() = delete;

  // The stand-in service's default listening address.
  static constexpr std::string_view DefaultHost = "https://127.0.0.1:8443/";

  // Sets Host once at start-up from the app's settings. Takes an absolute http(s)
  // address with a host, without query or fragment; a missing trailing "/" is added.
  // Throws std::invalid_argument for anything else. (Whether plain http may be used is
  // the HTTP client's rule: loopback only.)
  static void SetHost(std::string_view host);
  static const std::string& Host();
  // The origin of Host ("scheme://host[:port]"), without a trailing "/".
  static std::string ImageHost();

  // Host + the path.
  static std::string Address(std::string_view path);

  static std::string Login() { return Address(EndpointPath::Login); }
  static std::string logout() { return Address(EndpointPath::logout); }
  static std::string logoff() { return Address(EndpointPath::logoff); }
  static std::string SingleSignOn() { return Address(EndpointPath::SingleSignOn); }
  static std::string SendSMS() { return Address(EndpointPath::SendSMS); }
  static std::string CheckSMSCode() { return Address(EndpointPath::CheckSMSCode); }
  static std::string CheckPhoneNum() { return Address(EndpointPath::CheckPhoneNum); }
  static std::string Register() { return Address(EndpointPath::Register); }
  static std::string ModifyPwd() { return Address(EndpointPath::ModifyPwd); }
  static std::string updateUserInfo() { return Address(EndpointPath::updateUserInfo); }
  static std::string GetFileInfo() { return Address(EndpointPath::GetFileInfo); }
  static std::string DownloadFile() { return Address(EndpointPath::DownloadFile); }
  static std::string GetModelList() { return Address(EndpointPath::GetModelList); }
  static std::string GetDepartmentList() { return Address(EndpointPath::GetDepartmentList); }
  static std::string GetFloderDetail() { return Address(EndpointPath::GetFloderDetail); }
  static std::string DeleteModeInfoList() { return Address(EndpointPath::DeleteModeInfoList); }
  static std::string FeedBackSubmit() { return Address(EndpointPath::FeedBackSubmit); }
  static std::string ShareModeInfo() { return Address(EndpointPath::ShareModeInfo); }
  static std::string TissueChange() { return Address(EndpointPath::TissueChange); }
  static std::string Holo_Overlay() { return Address(EndpointPath::Holo_Overlay); }
  static std::string GetPolicyVersion() { return Address(EndpointPath::GetPolicyVersion); }
  static std::string Holo_LiverVolumeFormula() {
    return Address(EndpointPath::Holo_LiverVolumeFormula);
  }
  static std::string Holo_UpdateLiverVolumeFormula() {
    return Address(EndpointPath::Holo_UpdateLiverVolumeFormula);
  }
  static std::string QueryFileList() { return Address(EndpointPath::QueryFileList); }
};

}  // namespace Orvanta::Define
