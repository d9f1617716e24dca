/*
 * Sends a code to the phone given by the route, has the typed digits checked by the server and
 * opens the password page. OnStart depends on Init, which must set phone before SendCode uses it;
 * a failed Init closes the page instead. Edits refresh smsCode, and NextStep sends that copy
 * together with the phone. The send and check requests live in pending_, while disposable runs the
 * countdown for the send button.
 */
#include "account/page/verification_code.h"

#include "account/account_requests.h"
#include "account/page/form_helpers.h"
#include "account/string_extension.h"
#include "core/log/log.h"
#include "net/observable_response.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

using Define::PasswordModifyType;
using Define::RouteParameterKey;

VerificationCode::VerificationCode(QObject* parent) : BasePanel(parent) {}

VerificationCode::~VerificationCode() {
  pending_.Unsubscribe();
}

void VerificationCode::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  Form::StyleStepButton(nextStepBtn, clipShader, false);
  // Without valid parameters no message is sent and neither the code field nor the send button
  // gets a handler.
  if (!Init()) {
    Form::PopSoon(*this);
    return;
  }
  SendCode();
  QPointer<VerificationCode> self(this);
  Form::On(*this, verificationIF, "textChanged()", [self] {
    if (self) self->OnCodeEdited();
  });
  UI::UiContext* context = Context();
  if (QQuickItem* send = UI::FirstButton(sendSMSBtn); send && context) {
    // Debounce waits until the clicks pause for the interval, so a burst of taps requests one
    // message, after the last tap.
    Subscriptions().Add(UI::Clicks(send)
                            .Debounce(Define::UIInterval::ResponseInterval, context->Scheduler())
                            .Subscribe([self] {
                              if (self) self->SendCode();
                            }));
  }
}

void VerificationCode::OnDeinit(bool animated) {
  // The countdown is not part of pending_ and has to be stopped separately.
  disposable.Stop();
  pending_.Clear();
  BasePanel::OnDeinit(animated);
}

// Checks both parameters before writing any member, so a false result leaves phone and
// passwordModifyType as they were. The type Unknown is refused just like a missing one.
bool VerificationCode::Init() {
  const auto phoneParam = Form::TextParameter(Info(), RouteParameterKey::Phone);
  const auto type = Form::TypeParameter(Info(), RouteParameterKey::PwdModifyType);
  if (!phoneParam || phoneParam->isEmpty() || !type || *type == PasswordModifyType::Unknown)
    return false;
  phone = Form::Utf8(*phoneParam);
  passwordModifyType = *type;
  if (phoneText)
    phoneText->setProperty(
        "text", QStringLiteral("已向你的手机+86 ") + *phoneParam + QStringLiteral(" 发送了验证码"));
  if (verificationIF) {
    verificationIF->setProperty("maximumLength", CodeMaxLength);
    // This is only a hint to the input method; the pattern in OnCodeEdited decides whether the
    // text is a complete code.
    verificationIF->setProperty("inputMethodHints", int(Qt::ImhDigitsOnly));
  }
  return true;
}

std::vector<Rx::Observable<RouteAction>> VerificationCode::GenerateMutexRouteActions() {
  QPointer<VerificationCode> self(this);
  std::vector<Rx::Observable<RouteAction>> actions;
  if (QQuickItem* next = UI::FirstButton(nextStepBtn)) {
    actions.push_back(UI::Clicks(next).Map([self](const Rx::Unit&) -> RouteAction {
      return [self] {
        if (self) self->NextStep();
      };
    }));
  }
  if (QQuickItem* help = UI::FirstButton(noVerficationBtn)) {
    actions.push_back(UI::Clicks(help).Map([self](const Rx::Unit&) -> RouteAction {
      return [self] {
        if (self && self->navigator())
          self->navigator()->PushNamed(QStringLiteral("UnableReceiveSMS"), std::nullopt, true);
      };
    }));
  }
  return actions;
}

// Serves both the first message and each resend. The countdown starts right after the request is
// made, without waiting for the answer.
void VerificationCode::SendCode() {
  UI::UiContext* context = Context();
  if (!context) return;
  QPointer<VerificationCode> self(this);
  pending_.Add(SendSms(phone, context->Scheduler())
                   .Subscribe([self](const Define::ObservableResponse<DOs::SmsInfo>& r) {
                     if (self && r.code != 200) Form::Toast(*self, r.message);
                   }));
  disposable.Start(sendSMSBtn, sendSMSText, context->Scheduler());
}

void VerificationCode::OnCodeEdited() {
  if (Form::FilterField(verificationIF)) return;
  // Stored even while incomplete: "12345" keeps the next button in its off style, "123456"
  // switches it on.
  smsCode = Form::Utf8Of(verificationIF);
  // IsVerificationCodeValid: "^\d{6}$".
  Form::StyleStepButton(nextStepBtn, clipShader,
                        Utilities::StringExtension::Match(smsCode, R"(^\d{6}$)"));
}

void VerificationCode::NextStep() {
  UI::UiContext* context = Context();
  if (!context) return;
  // Takes the page out of the active state while the check runs; the answer below restores it.
  SetIsActive(false);
  QPointer<VerificationCode> self(this);
  pending_.Add(CheckSmsCode(phone, smsCode, context->Scheduler())
                   .Subscribe([self](const Define::ObservableResponse<std::string>& r) {
                     if (!self) return;
                     if (r.code == 200) {
                       Log::Debug("跳转设置密码页面");
                       self->PushPasswordSetting(true);
                     } else {
                       Form::Toast(*self, r.message);
                     }
                     // Comes after the push, so that a page now covered by the password page stays
                     // inactive, while a failed check makes this one usable again.
                     if (Form::IsTop(*self)) self->SetIsActive(true);
                   }));
}

// Goes on without asking the server about the code and therefore passes none. The type is Unknown
// until Init succeeds, so before that this pops.
void VerificationCode::PushNextPage() {
  if (passwordModifyType == PasswordModifyType::Unknown) {
    PopBack();
    return;
  }
  PushPasswordSetting(false);
}

void VerificationCode::PushPasswordSetting(bool withCode) {
  if (!navigator()) return;
  QVariantMap info;
  info.insert(QString::fromLatin1(RouteParameterKey::Phone), QString::fromStdString(phone));
  info.insert(QString::fromLatin1(RouteParameterKey::PwdModifyType),
              Form::TypeValue(passwordModifyType));
  // NextStep asks for the code after a 200 answer; otherwise the key is left out rather than sent
  // empty.
  if (withCode)
    info.insert(QString::fromLatin1(RouteParameterKey::SMSCode), QString::fromStdString(smsCode));
  navigator()->PushNamed(QStringLiteral("PasswordSetting"), info, true);
}

void VerificationCode::PopBack() {
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

}  // namespace Orvanta::Panel
