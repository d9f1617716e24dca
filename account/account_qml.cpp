#include "account/account_qml.h"

#include <QQmlEngine>

#include "account/launch_panel.h"
#include "account/login.h"
#include "account/login_root.h"
#include "account/policy_update.h"
#include "ui/nav/route_table.h"

namespace Orvanta::Panel {

void RegisterAccountQmlTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* uri = "Orvanta.Account";
  qmlRegisterType<LaunchPanel>(uri, 1, 0, "LaunchPanel");
  qmlRegisterType<Login>(uri, 1, 0, "Login");
  qmlRegisterType<LoginRoot>(uri, 1, 0, "LoginRoot");
  qmlRegisterType<PendingTab>(uri, 1, 0, "PendingTab");
  qmlRegisterType<Utilities::PolicyUpdate>(uri, 1, 0, "PolicyUpdate");
}

int RegisterAccountRoutes() {
  int added = 0;
  added += UI::RegisterRoute<LaunchPanel>() ? 1 : 0;
  added += UI::RegisterRoute<LoginRoot>() ? 1 : 0;
  added += UI::RegisterRoute<Login>() ? 1 : 0;
  return added;
}

}  // namespace Orvanta::Panel
