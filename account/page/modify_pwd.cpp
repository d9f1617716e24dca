/*
 * Runs a form that takes a new password twice and sends it for the signed-in user. Edits are
 * filtered and validated to set the state of the button, and a debounced click compares the
 * entries and posts the password. A successful answer updates the session's account info and
 * closes the page. Click handlers live in the page's Subscriptions(), while the request is kept in
 * pending_, which is cleared when the page is torn down.
 */
#include "account/page/modify_pwd.h"

#include "account/account_requests.h"
#include "account/login_status_manager.h"
#include "account/page/form_helpers.h"
#include "account/regex_util.h"
#include "core/text/text.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "ui/nav/navigator.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

using Utilities::RegexUtil;

ModifyPwd::ModifyPwd(QObject* parent) : BasePanel(parent) {}

ModifyPwd::~ModifyPwd() {
  pending_.Unsubscribe();
}

void ModifyPwd::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  // ButtonEnabled() reads the state the template gave the button, so this first styling carries
  // that state over.
  Form::StyleStepButton(ModifyPwdBtn, clipShader, ButtonEnabled());
  if (NavigationBar()) NavigationBar()->SetTitle(QString::fromUtf8(Title));
  for (QQuickItem* field : {PasswordIF.data(), RetryPasswordIF.data()}) {
    if (!field) continue;
    field->setProperty("echoMode", 2);  // TextInput.Password
    field->setProperty("maximumLength", PasswordMaxLength);
  }
  Form::ShowSprite(VisiableButton, CipherSprite);
  Form::ShowSprite(RetryVisiableButton, CipherSprite);
  AddInputLigihtEvent({PasswordIF, RetryPasswordIF}, {PasswordBottom, RetryPasswordBottom},
                      QColor(QString::fromLatin1(Form::kRestingUnderline)));
  // The handlers capture a QPointer, which turns null once the page is destroyed, so each one
  // tests it before using a member.
  QPointer<ModifyPwd> self(this);
  Form::On(*this, PasswordIF, "textChanged()", [self] {
    if (self) self->OnEdited(self->PasswordIF, self->firstReported_);
  });
  Form::On(*this, RetryPasswordIF, "textChanged()", [self] {
    if (self) self->OnEdited(self->RetryPasswordIF, self->secondReported_);
  });
  if (QQuickItem* eye = UI::FirstButton(VisiableButton)) {
    Subscriptions().Add(UI::Clicks(eye).Subscribe([self] {
      if (self)
        self->firstShown_ =
            Form::ToggleEcho(self->PasswordIF, self->VisiableButton, self->firstShown_,
                             self->CipherSprite, self->PlainSprite);
    }));
  }
  if (QQuickItem* eye = UI::FirstButton(RetryVisiableButton)) {
    Subscriptions().Add(UI::Clicks(eye).Subscribe([self] {
      if (self)
        self->secondShown_ =
            Form::ToggleEcho(self->RetryPasswordIF, self->RetryVisiableButton, self->secondShown_,
                             self->CipherSprite, self->PlainSprite);
    }));
  }
  UI::UiContext* context = Context();
  if (QQuickItem* button = UI::FirstButton(ModifyPwdBtn); button && context) {
    // Debouncing turns a burst of quick taps into one Change(), and so into one request.
    Subscriptions().Add(UI::Clicks(button)
                            .Debounce(Define::UIInterval::ResponseInterval, context->Scheduler())
                            .Subscribe([self] {
                              if (self) self->Change();
                            }));
  }
}

void ModifyPwd::OnDeinit(bool animated) {
  pending_.Clear();
  BasePanel::OnDeinit(animated);
}

bool ModifyPwd::ButtonEnabled() const {
  QQuickItem* button = UI::FirstButton(ModifyPwdBtn);
  return button && button->property("enabled").toBool();
}

void ModifyPwd::OnEdited(QQuickItem* field, bool& reported) {
  // A true result ends the call before the field counts as edited and before the button is
  // restyled.
  if (Form::FilterField(field)) return;
  reported = true;
  // The button keeps its state until both fields have had an accepted edit; from then on each edit
  // validates both.
  if (!firstReported_ || !secondReported_) return;
  // Only the form of each entry is tested here. Two valid but different passwords enable the
  // button, and Change() then reports the mismatch.
  Form::StyleStepButton(ModifyPwdBtn, clipShader,
                        RegexUtil::IsPasswordValid(Form::Utf8Of(PasswordIF)) &&
                            RegexUtil::IsPasswordValid(Form::Utf8Of(RetryPasswordIF)));
}

void ModifyPwd::Change() {
  UI::UiContext* context = Context();
  if (!context) return;
  // The page is inactive from here on, so each later way out has to activate it again: the
  // mismatch below and the answer's handler.
  SetIsActive(false);
  // This copy is both sent and captured by the handler, so the password remembered later is the
  // one the server accepted, whatever the field holds by then.
  const std::string password = Form::Utf8Of(PasswordIF);
  if (password != Form::Utf8Of(RetryPasswordIF)) {
    SetIsActive(true);
    Form::Toast(*this, QString::fromUtf8(Form::kMismatch));
    return;
  }
  LoginStatusManager& session = LoginStatusManager::Shared();
  std::string body = ChangePasswordBody(Text::OrEmpty(session.CurrentLoginInfo().phone), password);
  QPointer<ModifyPwd> self(this);
  pending_.Add(Define::ServicePostJson<Json::Value>(Define::NetworkLink::updateUserInfo(),
                                                    std::move(body), context->Scheduler())
                   .Subscribe([self, password](const Define::ObservableResponse<Json::Value>& r) {
                     if (!self) return;
                     self->SetIsActive(true);
                     // Any code but 200 shows the server's message and leaves the page open with
                     // its entries for another try.
                     if (r.code != 200) {
                       Form::Toast(*self, r.message);
                       return;
                     }
                     auto& info = LoginStatusManager::Shared().AccountInfo();
                     // The new password is stored before Login() is called on the same object, so
                     // the old one is no longer there when it runs.
                     info.SetPassword(password);
                     info.Login();
                     self->PopBack();
                   }));
}

void ModifyPwd::PopBack() {
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

}  // namespace Orvanta::Panel
