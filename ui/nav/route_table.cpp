/*
 * Lists the pages of the application and feeds them to the shared RouteManager, from which
 * Navigator takes its template paths. A route in the table cannot be opened by key until
 * RegisterRoute or RegisterAllRoutes has run for it.
 */
#include "ui/nav/route_table.h"

#include "core/log/log.h"

namespace Orvanta::UI {

const std::vector<RouteEntry>& RouteTable() {
  // Built on the first call and kept until exit, so the pointers FindRoute returns stay valid. A
  // key need not match its template's name: HomePage opens Prefab/Mine.
  static const std::vector<RouteEntry> table = {
      {"LaunchPanel", "Prefab/Launch", {"Launcher加载成功"}},
      {"LoginRoot", "Prefab/LoginRoot", {"LoginRoot加载成功"}},
      {"Login", "Prefab/Login", {"Login加载成功"}},
      {"Register", "Prefab/Register", {"Register加载成功"}},
      {"VerificationCode", "Prefab/VerificationCode", {"VerificationCode加载成功"}},
      {"PasswordSetting", "Prefab/PasswordSetting", {"PasswordSetting加载成功"}},
      {"ForgetPwd", "Prefab/ForgetPwd", {"ForgetPwd加载成功"}},
      {"ModifyPwd", "Prefab/ModifyPwd", {"ModifyPwd加载成功"}},
      {"UnableReceiveSMS", "Prefab/UnableReceiveSMS", {"UnableReceiveSMS加载成功"}},
      {"UserInfo", "Prefab/UserInfo", {"UserInfo加载成功"}},
      {"About", "Prefab/About", {"About加载成功"}},
      {"Manual", "Prefab/Manual", {"Manual加载成功"}},
      {"FeedBack", "Prefab/FeedBack", {"FeedBack加载成功"}},
      {"HomePage", "Prefab/Mine", {"Mine加载成功"}},
      {"ModelList", "Prefab/ModelList", {"ModelList加载成功"}},
      {"FolderDetail", "Prefab/FolderDetail", {"floaderDetail", "FloderDetail加载成功"}},
      {"SearchModel", "Prefab/SearchModel", {"SearchModel加载成功"}},
      {"ModeManage", "Prefab/ModelManage", {"ModelManage加载成功"}},
      {"ModelDisplay", "Prefab/ModelDisplay", {"ModelDisplay加载成功"}},
  };
  return table;
}

const RouteEntry* FindRoute(const QString& key) {
  for (const auto& entry : RouteTable()) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

bool RegisterRoute(const QString& key) {
  const RouteEntry* entry = FindRoute(key);
  if (!entry) return false;
  // A key that is already registered keeps its path and returns false here, so its log lines are
  // not written again.
  if (!Utilities::RouteManager::Shared().Register(entry->key, entry->path)) return false;
  for (const auto& line : entry->lines) Log::Debug(line.toStdString());
  return true;
}

int RegisterAllRoutes() {
  int added = 0;
  // Counts new registrations only: if Login alone was registered before, the other 18 of the 19
  // entries are added and the result is 18.
  for (const auto& entry : RouteTable()) added += RegisterRoute(entry.key) ? 1 : 0;
  return added;
}

}  // namespace Orvanta::UI
