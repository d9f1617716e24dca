/*
 * Drives the registration form: it checks that a phone number is new, sends a code to it, verifies
 * the code and opens the password page. Field edits update the buttons through OnPhoneEdited,
 * OnCodeEdited and UpdateNextButton. A send click runs a phone check and then StartSending, which
 * locks the phone field and starts the countdown; the countdown's end unlocks it. NextStep checks
 * the phone again before the code. The asynchronous callbacks hold the page through a QPointer and
 * do nothing once it is gone.
 */
#include "account/page/register.h"

#include "account/account_requests.h"
#include "account/login_status_manager.h"
#include "account/page/form_helpers.h"
#include "account/page/password_modify_type.h"
#include "account/regex_util.h"
#include "net/observable_response.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/theme_color.h"

namespace Orvanta::Panel {

using Utilities::RegexUtil;

Register::Register(QObject* parent) : BasePanel(parent) {}

// The countdown needs no line here, because its own destructor stops it.
Register::~Register() {
  check_.Unsubscribe();
  pending_.Unsubscribe();
}

// The handlers are installed last, so the property changes made by InitControls do not reach them
// as if the user had edited a field.
void Register::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  Form::StyleStepButton(nextStepBtn, clipShader, false, std::nullopt);
  InitControls();
  AddInputLigihtEvent({phoneIF, smsIF}, {phoneBottomLine, smsBottomLine},
                      Utilities::ColorUtil::GetColorWithHeaxStr(u"#BDC4CE"));
  InstallHandlers();
}

// Stopping the countdown does not run its end callback, so the phone field is not unlocked on this
// path. The base class is shut down last, after the page's own work has ended.
void Register::OnDeinit(bool animated) {
  disposable.Stop();
  check_.Set(Rx::Subscription());
  pending_.Clear();
  BasePanel::OnDeinit(animated);
}

void Register::InitControls() {
  if (phoneIF) {
    phoneIF->setProperty("maximumLength", PhoneMaxLength);
    phoneIF->setProperty("inputMethodHints", int(Qt::ImhDialableCharactersOnly));
  }
  if (smsIF) {
    smsIF->setProperty("maximumLength", CodeMaxLength);
    smsIF->setProperty("inputMethodHints", int(Qt::ImhDigitsOnly));
  }
  if (sendSMSText) {
    sendSMSText->setProperty("text", QString::fromUtf8(SendText));
    QColor color = Define::ThemeColor::PrimaryColor();
    // Half opacity goes with the disabled send button; OnPhoneEdited brings it to full once the
    // number is valid.
    color.setAlphaF(0.5f);
    UI::SetColor(sendSMSText, color);
  }
  if (QQuickItem* send = UI::FirstButton(sendSMSBtn)) send->setProperty("enabled", false);
  // A template without the toggle counts as not agreed.
  const bool agreed = agreementToggle && agreementToggle->property("checked").toBool();
  Form::StyleStepButton(nextStepBtn, clipShader,
                        agreed && RegexUtil::IsPhoneValid(Form::Utf8Of(phoneIF)), std::nullopt);
}

void Register::InstallHandlers() {
  // The closures can outlive the page, so each one tests this weak pointer before it calls a
  // method.
  QPointer<Register> self(this);
  Form::On(*this, phoneIF, "textChanged()", [self] {
    if (self) self->OnPhoneEdited();
  });
  Form::On(*this, smsIF, "textChanged()", [self] {
    if (self) self->OnCodeEdited();
  });
  if (QQuickItem* send = UI::FirstButton(sendSMSBtn)) {
    Subscriptions().Add(UI::Clicks(send).Subscribe([self] {
      if (self) self->OnSendClicked();
    }));
  }
  if (agreementInteractableText) {
    Subscriptions().Add(Form::LinkClicks(agreementInteractableText).Subscribe([self] {
      if (self) Form::OpenPolicy(*self);
    }));
  }
}

std::vector<Rx::Observable<RouteAction>> Register::GenerateMutexRouteActions() {
  QPointer<Register> self(this);
  std::vector<Rx::Observable<RouteAction>> actions;
  if (QQuickItem* next = UI::FirstButton(nextStepBtn)) {
    // A click does not call NextStep directly. It is mapped to an action that whoever consumes the
    // returned list runs, and the page is tested again at that moment.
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

void Register::OnPhoneEdited() {
  // When the filter returns true, this edit ends here: neither the flag nor the buttons change.
  if (Form::FilterField(phoneIF)) return;
  const bool valid = RegexUtil::IsPhoneValid(Form::Utf8Of(phoneIF));
  // While the countdown runs it owns the button and the label colour. Enabling the button here
  // would allow another send before the wait is over.
  if (!disposable.IsRunning()) {
    if (QQuickItem* send = UI::FirstButton(sendSMSBtn)) send->setProperty("enabled", valid);
    QColor color = Define::ThemeColor::PrimaryColor();
    color.setAlphaF(valid ? 1.0f : 0.5f);
    UI::SetColor(sendSMSText, color);
  }
  phoneReported_ = true;
  UpdateNextButton();
}

void Register::OnCodeEdited() {
  if (Form::FilterField(smsIF)) return;
  smsCode = Form::Utf8Of(smsIF);
  codeReported_ = true;
  UpdateNextButton();
}

// Leaves the button as it is until both fields have reported an edit, so a valid phone number
// alone does not enable it.
void Register::UpdateNextButton() {
  // The agreement is checked only when next is pressed.
  if (!phoneReported_ || !codeReported_) return;
  Form::StyleStepButton(
      nextStepBtn, clipShader,
      RegexUtil::IsPhoneValid(Form::Utf8Of(phoneIF)) && RegexUtil::IsSMSCodeValid(smsCode),
      std::nullopt);
}

void Register::OnSendClicked() {
  const std::string phone = Form::Utf8Of(phoneIF);
  UI::UiContext* context = Context();
  if (!context || !RegexUtil::IsPhoneValid(phone)) return;
  QPointer<Register> self(this);
  // Setting the serial subscription drops an earlier check still under way, so only the latest
  // click can lead to a send.
  check_.Set(CheckPhone(phone, context->Scheduler()).Subscribe([self](const PhoneCheck& check) {
    if (!self) return;
    // An empty result means that no usable answer came, which is kept apart from an answer saying
    // the phone is registered.
    if (check.empty()) {
      Form::Toast(*self, std::string(Define::kNetworkFailureMessage));
      return;
    }
    if (IsRegistered(check)) {
      Form::Toast(*self, QString::fromUtf8(Registered));
      return;
    }
    self->StartSending();
  }));
}

void Register::StartSending() {
  UI::UiContext* context = Context();
  if (!context) return;
  Rx::Scheduler& scheduler = context->Scheduler();
  // Throttle-first: a second start within 250 ms of the last one is dropped.
  const Rx::Duration now = scheduler.Now();
  // With a start at 1000 ms, one at 1200 ms is dropped (200 < 250) and lastStart_ stays 1000, so
  // one at 1250 ms passes.
  if (started_ && now - lastStart_ < Define::UIInterval::ResponseInterval) return;
  started_ = true;
  lastStart_ = now;
  // Locks the number the code goes to until the countdown has run out.
  if (phoneIF) phoneIF->setProperty("enabled", false);
  QPointer<Register> self(this);
  // Only a refusal is shown. The countdown below starts without waiting for this reply.
  pending_.Add(SendSms(Form::Utf8Of(phoneIF), scheduler)
                   .Subscribe([self](const Define::ObservableResponse<DOs::SmsInfo>& r) {
                     if (self && r.code != 200) Form::Toast(*self, r.message);
                   }));
  disposable.Start(sendSMSBtn, sendSMSText, scheduler, [self] {
    if (self && self->phoneIF) self->phoneIF->setProperty("enabled", true);
  });
}

void Register::NextStep() {
  UI::UiContext* context = Context();
  if (!context) return;
  if (!agreementToggle || !agreementToggle->property("checked").toBool()) {
    Form::Toast(*this, QString::fromUtf8(AgreementFirst), Utilities::ToastIconType::Warnning);
    return;
  }
  Rx::Scheduler& scheduler = context->Scheduler();
  const std::string phone = Form::Utf8Of(phoneIF);
  // Copied now, so the password page receives the code that was verified even if the field is
  // edited meanwhile.
  const std::string code = smsCode;
  QPointer<Register> self(this);
  using Reply = Define::ObservableResponse<std::string>;
  // Phone check, then the code check; the whole step within the 15 s time-out.
  auto step =
      CheckPhone(phone, scheduler)
          .ConcatMap([self, phone, code, &scheduler](const PhoneCheck& check) {
            // The message is shown here and the empty stream ends the step, so the subscriber
            // below gets no reply and shows no second message.
            if (check.empty() || IsRegistered(check)) {
              if (self)
                Form::Toast(*self, check.empty() ? std::string(Define::kNetworkFailureMessage)
                                                 : std::string(Registered));
              return Rx::Empty<Reply>();
            }
            return CheckSmsCode(phone, code, scheduler);
          })
          .Timeout(Define::UIInterval::TimeoutInterval, scheduler)
          .Catch([](std::exception_ptr) { return Rx::Just(Reply::Default()); });
  // A time-out or other error arrives here as the default reply, not as an exception, and goes
  // through the same test of the code.
  pending_.Add(step.Subscribe([self, phone, code](const Reply& r) {
    if (!self) return;
    if (r.code != 200) {
      Form::Toast(*self, r.message);
      return;
    }
    QVariantMap info;
    info.insert(QString::fromLatin1(Define::RouteParameterKey::Phone),
                QString::fromStdString(phone));
    info.insert(QString::fromLatin1(Define::RouteParameterKey::PwdModifyType),
                Form::TypeValue(Define::PasswordModifyType::Register));
    info.insert(QString::fromLatin1(Define::RouteParameterKey::SMSCode),
                QString::fromStdString(code));
    // The page stays on the stack beneath the new one, and its countdown keeps running there.
    if (self->navigator())
      self->navigator()->PushNamed(QStringLiteral("PasswordSetting"), info, true);
  }));
}

void Register::PopBack() {
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

}  // namespace Orvanta::Panel
