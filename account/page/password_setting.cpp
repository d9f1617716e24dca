/*
 * Completes either a registration or a forgotten password with one form; the route parameters
 * decide its texts and the address it posts to. Init() checks those parameters first, and a page
 * that lacks them closes without attaching its field handlers. Edits set the state of the submit
 * button, whose clicks are offered as a mutex route action leading to Submit() and then Post(). A
 * successful answer goes to LoginStatusManager as the new login.
 */
#include "account/page/password_setting.h"

#include "account/account_requests.h"
#include "account/login_status_manager.h"
#include "account/page/form_helpers.h"
#include "account/regex_util.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

using Define::PasswordModifyType;
using Define::RouteParameterKey;
using Utilities::RegexUtil;

PasswordSetting::PasswordSetting(QObject* parent) : BasePanel(parent) {}

PasswordSetting::~PasswordSetting() {
  pending_.Unsubscribe();
}

void PasswordSetting::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  // Without phone, code and flow there is nothing to submit, so the page asks to be popped and
  // skips the wiring below.
  if (!Init()) {
    Form::PopSoon(*this);
    return;
  }
  // Starts disabled, because OnEdited() enables the button only after both fields have been
  // edited.
  Form::StyleStepButton(submitBtn, clipShader, false);
  QPointer<PasswordSetting> self(this);
  Form::On(*this, passwordIF, "textChanged()", [self] {
    if (self) self->OnEdited(self->passwordIF, self->firstReported_);
  });
  Form::On(*this, pwdEnsureIF, "textChanged()", [self] {
    if (self) self->OnEdited(self->pwdEnsureIF, self->secondReported_);
  });
  if (QQuickItem* eye = UI::FirstButton(pwdVisiableBtn)) {
    Subscriptions().Add(UI::Clicks(eye).Subscribe([self] {
      if (self)
        self->firstShown_ =
            Form::ToggleEcho(self->passwordIF, self->pwdVisiableBtn, self->firstShown_,
                             self->cipherSprite, self->plainSprite);
    }));
  }
  if (QQuickItem* eye = UI::FirstButton(pwdEnsureVisiableBtn)) {
    Subscriptions().Add(UI::Clicks(eye).Subscribe([self] {
      if (self)
        self->secondShown_ =
            Form::ToggleEcho(self->pwdEnsureIF, self->pwdEnsureVisiableBtn, self->secondShown_,
                             self->cipherSprite, self->plainSprite);
    }));
  }
}

void PasswordSetting::OnDeinit(bool animated) {
  pending_.Clear();
  BasePanel::OnDeinit(animated);
}

// All three parameters are read and checked before a member is assigned, so a false result leaves
// the page's fields and controls as they were.
bool PasswordSetting::Init() {
  const auto phoneParam = Form::TextParameter(Info(), RouteParameterKey::Phone);
  const auto type = Form::TypeParameter(Info(), RouteParameterKey::PwdModifyType);
  const auto code = Form::TextParameter(Info(), RouteParameterKey::SMSCode);
  // Unknown is refused like a missing parameter, since Submit() has no address for it.
  if (!phoneParam || !type || !code || *type == PasswordModifyType::Unknown) return false;
  phone = Form::Utf8(*phoneParam);
  smsCode = Form::Utf8(*code);
  passwordModifyType = *type;
  const bool registering = passwordModifyType == PasswordModifyType::Register;
  if (titleText)
    titleText->setProperty(
        "text", registering ? QStringLiteral("设置账号密码") : QStringLiteral("输入新密码"));
  // The tip is emptied for a forgotten password, so that no text from the template stays behind.
  if (tipText)
    tipText->setProperty("text", registering ? QStringLiteral("请输入你的密码") : QString());
  if (buttonText)
    buttonText->setProperty("text",
                            registering ? QStringLiteral("注册并登录") : QStringLiteral("确定"));
  for (QQuickItem* field : {passwordIF.data(), pwdEnsureIF.data()}) {
    if (!field) continue;
    field->setProperty("echoMode", 2);  // TextInput.Password
    field->setProperty("maximumLength", PasswordMaxLength);
  }
  Form::ShowSprite(pwdVisiableBtn, cipherSprite);
  Form::ShowSprite(pwdEnsureVisiableBtn, cipherSprite);
  return true;
}

bool PasswordSetting::SubmitEnabled() const {
  QQuickItem* button = UI::FirstButton(submitBtn);
  return button && button->property("enabled").toBool();
}

void PasswordSetting::OnEdited(QQuickItem* field, bool& reported) {
  // An edit for which the filter returns true does not count: the flag stays as it is and the
  // button is not restyled.
  if (Form::FilterField(field)) return;
  reported = true;
  if (!firstReported_ || !secondReported_) return;
  password = Form::Utf8Of(passwordIF);
  // Each entry is validated on its own and equality is left to Submit(), so two valid but
  // different entries still enable the button.
  Form::StyleStepButton(submitBtn, clipShader,
                        RegexUtil::IsPasswordValid(password) &&
                            RegexUtil::IsPasswordValid(Form::Utf8Of(pwdEnsureIF)));
}

// Each click is mapped to a closure and nothing is submitted here; the consumer of the stream runs
// it. The page is tested inside the closure because it may be gone by then. Without a submit
// button the list is empty.
std::vector<Rx::Observable<RouteAction>> PasswordSetting::GenerateMutexRouteActions() {
  QPointer<PasswordSetting> self(this);
  std::vector<Rx::Observable<RouteAction>> actions;
  if (QQuickItem* submit = UI::FirstButton(submitBtn)) {
    actions.push_back(UI::Clicks(submit).Map([self](const Rx::Unit&) -> RouteAction {
      return [self] {
        if (self) self->Submit();
      };
    }));
  }
  return actions;
}

void PasswordSetting::Submit() {
  // Compared before Post() makes the page inactive, so this return has no state to restore.
  if (Form::Utf8Of(passwordIF) != Form::Utf8Of(pwdEnsureIF)) {
    Form::Toast(*this, QString::fromUtf8(Form::kMismatch));
    return;
  }
  // Read again from the field, so that what is sent is the text just compared.
  password = Form::Utf8Of(passwordIF);
  switch (passwordModifyType) {
    case PasswordModifyType::Forgotton:
      Post(Define::NetworkLink::ModifyPwd());
      break;
    case PasswordModifyType::Register:
      Post(Define::NetworkLink::Register());
      break;
    case PasswordModifyType::Unknown:
      break;
  }
}

// Both flows send the same body and differ only in the address. The page stays inactive while the
// request runs, and the handler of the answer activates it again.
void PasswordSetting::Post(const std::string& url) {
  UI::UiContext* context = Context();
  if (!context) return;
  SetIsActive(false);
  LoginStatusManager& session = LoginStatusManager::Shared();
  // Set before the request goes out, so the account info already holds these values when Login()
  // runs on the answer.
  session.AccountInfo().SetAccount(phone);
  session.AccountInfo().SetPassword(password);
  session.AccountInfo().SetAgreementChecked(true);
  // With the time-out of every other call, so that a lost answer cannot leave the page
  // inactive for good.
  std::string body =
      PasswordBody(phone, password, smsCode, session.Services().device->MacAddress());
  QPointer<PasswordSetting> self(this);
  pending_.Add(
      Define::ServicePostJson<DOs::UserLoginInfo>(url, std::move(body), context->Scheduler())
          .Subscribe([self](const Define::ObservableResponse<DOs::UserLoginInfo>& r) {
            if (!self) return;
            // The data is dereferenced below, so a 200 without data takes the error branch too.
            if (r.code == 200 && r.data) {
              LoginStatusManager::Shared().Login(*r.data);
            } else {
              Form::Toast(*self, r.message);
            }
            // The page is tested again because it may be gone after the calls above. Only a page
            // still on top becomes active; one that has been covered stays inactive.
            if (self && Form::IsTop(*self)) self->SetIsActive(true);
          }));
}

void PasswordSetting::PopBack() {
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

}  // namespace Orvanta::Panel
