/*
 * Shared spellings for the code that fills a page's Info and the code that reads it. QVariantMap
 * lookup is case-sensitive, so "smsCode" and "SMSCode" would be two different entries.
 */
#pragma once
// Keys of the route parameter dictionaries (`Info`).
namespace Orvanta::Define {

struct RouteParameterKey {
  static constexpr const char* Phone = "phone";
  static constexpr const char* SMSCode = "smsCode";
  static constexpr const char* PwdModifyType = "pwdModifyType";
  static constexpr const char* isSetUserInfo = "isSetUserInfo";
  static constexpr const char* FolderOwnerInfo = "FolderOwnerInfo";
  static constexpr const char* CurrentModelList = "CurrentModelList";
  static constexpr const char* DisplayModel = "DisplayModel";
  static constexpr const char* SelectTabList = "SelectTabList";
};

}  // namespace Orvanta::Define
