/*
 * Makes the account page classes known to the QML engine, all under one module name and version,
 * so that QML can import the module and create them by element name. Registration must run before
 * QML that imports the module is loaded. The registered classes must be default-constructible
 * QObjects, because the engine creates them itself.
 */
#include "account/account_qml.h"

#include <QQmlEngine>

#include "account/about.h"
#include "account/feed_back.h"
#include "account/forget_pwd.h"
#include "account/launch_panel.h"
#include "account/login.h"
#include "account/login_root.h"
#include "account/manual.h"
#include "account/modify_pwd.h"
#include "account/password_setting.h"
#include "account/policy_update.h"
#include "account/register.h"
#include "account/unable_receive_sms.h"
#include "account/user_info.h"
#include "account/verification_code.h"

namespace Orvanta::Panel {

void RegisterAccountQmlTypes() {
  // A repeated call returns here and leaves the first registration alone. The flag is a plain bool
  // without a lock, so calls belong on one thread.
  static bool done = false;
  if (done) return;
  done = true;
  const char* uri = "Orvanta.Account";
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
