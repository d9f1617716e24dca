/*
 * Checks that a phone number belongs to a registered account and then opens the code page with
 * that number and the recovery type. Editing the number enables or disables the step button; its
 * click arrives as a route action that runs NextStep. The request sits in pending_, so leaving the
 * page drops it.
 */
#include "account/page/forget_pwd.h"

#include "account/account_requests.h"
#include "account/page/form_helpers.h"
#include "account/page/password_modify_type.h"
#include "account/regex_util.h"
#include "net/observable_response.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

ForgetPwd::ForgetPwd(QObject* parent) : BasePanel(parent) {}

ForgetPwd::~ForgetPwd() {
  pending_.Unsubscribe();
}

void ForgetPwd::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  // Starts disabled; OnPhoneEdited enables it once the number is valid.
  Form::StyleStepButton(nextStepBtn, clipShader, false);
  if (phoneIF) {
    phoneIF->setProperty("maximumLength", PhoneMaxLength);
    phoneIF->setProperty("inputMethodHints", int(Qt::ImhDialableCharactersOnly));
  }
  QPointer<ForgetPwd> self(this);
  Form::On(*this, phoneIF, "textChanged()", [self] {
    if (self) self->OnPhoneEdited();
  });
}

void ForgetPwd::OnDeinit(bool animated) {
  pending_.Clear();
  BasePanel::OnDeinit(animated);
}

std::vector<Rx::Observable<RouteAction>> ForgetPwd::GenerateMutexRouteActions() {
  QPointer<ForgetPwd> self(this);
  std::vector<Rx::Observable<RouteAction>> actions;
  if (QQuickItem* next = UI::FirstButton(nextStepBtn)) {
    actions.push_back(UI::Clicks(next).Map([self](const Rx::Unit&) -> RouteAction {
      return [self] {
        if (self) self->NextStep();
      };
    }));
  }
  return actions;
}

void ForgetPwd::OnPhoneEdited() {
  if (Form::FilterField(phoneIF)) return;
  Form::StyleStepButton(nextStepBtn, clipShader,
                        Utilities::RegexUtil::IsPhoneValid(Form::Utf8Of(phoneIF)));
}

void ForgetPwd::NextStep() {
  UI::UiContext* context = Context();
  if (!context) return;
  // The page stays inactive until the answer, which reactivates it before looking at the result,
  // so each failure branch leaves it usable.
  SetIsActive(false);
  // Copied into the callback: the number passed on is the one that was checked, even if the field
  // has changed since.
  const std::string phone = Form::Utf8Of(phoneIF);
  QPointer<ForgetPwd> self(this);
  pending_.Add(
      CheckPhone(phone, context->Scheduler()).Subscribe([self, phone](const PhoneCheck& c) {
        if (!self) return;
        self->SetIsActive(true);
        // An empty result means no usable answer, not an unregistered number, so it is sorted out
        // before IsRegistered.
        if (c.empty()) {
          Form::Toast(*self, std::string(Define::kNetworkFailureMessage));
          return;
        }
        if (!IsRegistered(c)) {
          Form::Toast(*self, QString::fromUtf8(NotRegistered));
          return;
        }
        QVariantMap info;
        info.insert(QString::fromLatin1(Define::RouteParameterKey::Phone),
                    QString::fromStdString(phone));
        // Travels as an int, the one type Form::TypeParameter accepts.
        info.insert(QString::fromLatin1(Define::RouteParameterKey::PwdModifyType),
                    Form::TypeValue(Define::PasswordModifyType::Forgotton));
        if (self->navigator())
          self->navigator()->PushNamed(QStringLiteral("VerificationCode"), info, true);
      }));
}

void ForgetPwd::PopBack() {
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

}  // namespace Orvanta::Panel
