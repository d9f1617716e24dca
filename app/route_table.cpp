/*
 * Holds the fixed list that ties each page key to its template path and log lines, and copies its
 * entries into the shared RouteManager. The string form of RegisterRoute looks a key up with
 * FindRoute and does the registering; both bulk functions go through it. RegisterAllRoutes walks
 * the table, while RegisterRoutes starts from the page classes and gets each key from ClassKey, so
 * a row's key must equal what ClassKey yields for its class. Nothing here remembers what has been
 * registered; that knowledge stays with the RouteManager.
 */
#include "app/route_table.h"

#include "account/page/about.h"
#include "account/page/feed_back.h"
#include "account/page/forget_pwd.h"
#include "account/page/launch_panel.h"
#include "account/page/login.h"
#include "account/page/login_root.h"
#include "account/page/manual.h"
#include "account/page/modify_pwd.h"
#include "account/page/password_setting.h"
#include "account/page/register.h"
#include "account/page/unable_receive_sms.h"
#include "account/page/user_info.h"
#include "account/page/verification_code.h"
#include "core/log/log.h"
#include "library/page/folder_detail.h"
#include "library/page/home_page.h"
#include "library/page/mode_manage.h"
#include "library/page/model_list.h"
#include "library/page/search_model.h"
#include "viewer/page/model_display.h"

namespace Orvanta::App {

const std::vector<RouteEntry>& RouteTable() {
  // Built on the first call and kept until the process ends, so the pointers FindRoute hands out
  // stay valid. Key and path are independent: HomePage loads Prefab/Mine and ModeManage loads
  // Prefab/ModelManage.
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
  // A linear scan in table order; with a duplicated key the later row would never be found.
  for (const auto& entry : RouteTable()) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

bool RegisterRoute(const QString& key) {
  const RouteEntry* entry = FindRoute(key);
  if (!entry) return false;
  if (!Utilities::RouteManager::Shared().Register(entry->key, entry->path)) return false;
  for (const auto& line : entry->lines) Log::Debug(line.toStdString());
  return true;
}

int RegisterAllRoutes() {
  int added = 0;
  // Goes by key again instead of using the entry directly, so refusals and log lines behave as for
  // a single registration.
  for (const auto& entry : RouteTable()) added += RegisterRoute(entry.key) ? 1 : 0;
  return added;
}

int RegisterRoutes() {
  using namespace Panel;
  int added = 0;
  // A new page kind needs both a table row and a line here. A class whose key has no row just adds
  // 0, so a returned total below 19 on a fresh manager is the only sign.
  added += RegisterRoute<LaunchPanel>() ? 1 : 0;
  added += RegisterRoute<LoginRoot>() ? 1 : 0;
  added += RegisterRoute<Login>() ? 1 : 0;
  added += RegisterRoute<Register>() ? 1 : 0;
  added += RegisterRoute<ForgetPwd>() ? 1 : 0;
  added += RegisterRoute<VerificationCode>() ? 1 : 0;
  added += RegisterRoute<PasswordSetting>() ? 1 : 0;
  added += RegisterRoute<ModifyPwd>() ? 1 : 0;
  added += RegisterRoute<UnableReceiveSMS>() ? 1 : 0;
  added += RegisterRoute<UserInfo>() ? 1 : 0;
  added += RegisterRoute<About>() ? 1 : 0;
  added += RegisterRoute<Manual>() ? 1 : 0;
  added += RegisterRoute<FeedBack>() ? 1 : 0;
  added += RegisterRoute<FolderDetail>() ? 1 : 0;
  added += RegisterRoute<SearchModel>() ? 1 : 0;
  added += RegisterRoute<ModeManage>() ? 1 : 0;
  added += RegisterRoute<ModelList>() ? 1 : 0;
  added += RegisterRoute<HomePage>() ? 1 : 0;
  added += RegisterRoute<ModelDisplay>() ? 1 : 0;
  return added;
}

}  // namespace Orvanta::App
