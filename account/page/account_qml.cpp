/*
 * Makes the account page controllers and dialog components known to QML under one module name and
 * version, once per process.
 */
#include "account/page/account_qml.h"

#include <QQmlEngine>

#include "account/page/about.h"
#include "account/page/feed_back.h"
#include "account/page/forget_pwd.h"
#include "account/page/launch_panel.h"
#include "account/page/login.h"
#include "account/page/login_root.h"
#include "account/page/manual.h"
#include "account/page/modify_pwd.h"
#include "account/page/password_setting.h"
#include "account/page/policy_update.h"
#include "account/page/register.h"
#include "account/page/unable_receive_sms.h"
#include "account/page/user_info.h"
#include "account/page/verification_code.h"

namespace Orvanta::Panel {

void RegisterAccountQmlTypes() {
  // The flag is set before the first registration, so a repeated call returns at once. It has no
  // lock: calls must come from one thread.
  static bool done = false;
  if (done) return;
  done = true;
  const char* uri = "Orvanta.Account";
  // Registration has to precede the loading of any QML that imports the module, or the type names
  // below do not resolve there. The string is the name QML uses, independent of the C++ namespace,
  // as PolicyUpdate from Utilities shows.
  qmlRegisterType<LaunchPanel>(uri, 1, 0, "LaunchPanel");
  qmlRegisterType<Login>(uri, 1, 0, "Login");
  qmlRegisterType<LoginRoot>(uri, 1, 0, "LoginRoot");
  qmlRegisterType<PendingTab>(uri, 1, 0, "PendingTab");
  qmlRegisterType<Utilities::PolicyUpdate>(uri, 1, 0, "PolicyUpdate");
  qmlRegisterType<Register>(uri, 1, 0, "Register");
  qmlRegisterType<ForgetPwd>(uri, 1, 0, "ForgetPwd");
  qmlRegisterType<VerificationCode>(uri, 1, 0, "VerificationCode");
  qmlRegisterType<PasswordSetting>(uri, 1, 0, "PasswordSetting");
  qmlRegisterType<ModifyPwd>(uri, 1, 0, "ModifyPwd");
  qmlRegisterType<UnableReceiveSMS>(uri, 1, 0, "UnableReceiveSMS");
  qmlRegisterType<UserInfo>(uri, 1, 0, "UserInfo");
  qmlRegisterType<About>(uri, 1, 0, "About");
  qmlRegisterType<Manual>(uri, 1, 0, "Manual");
  qmlRegisterType<FeedBack>(uri, 1, 0, "FeedBack");
}

}  // namespace Orvanta::Panel
