/*
 * Runs the login form: edits go to the stored account info and to form_, whose verdict enables the
 * login button. Start-up installs the handlers, waits for the stored account info, fills the form
 * and then asks for the policy version. LoginAction is reached in three ways: by the button or
 * Enter, by confirming the re-login alert, and by the policy check when it allows an automatic
 * login. Requests and the delayed login are kept in pending_, which is emptied when the page goes.
 */
#include "account/page/login.h"

#include <QColor>

#include "account/login_request.h"
#include "account/login_status_manager.h"
#include "account/page/form_helpers.h"
#include "account/page/policy_update.h"
#include "account/policy_check.h"
#include "account/regex_util.h"
#include "core/log/log.h"
#include "core/rx/observable.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "ui/alerts/alert_util.h"
#include "ui/alerts/dialog_parts.h"
#include "ui/alerts/toast_util.h"
#include "ui/nav/navigator.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/widgets/color_util.h"

namespace Orvanta::Panel {
namespace {

// Pause between confirming the re-login alert and sending the request.
constexpr std::chrono::milliseconds kAwaitLogin{250};

QString TextOf(const QQuickItem* input) {
  return input ? input->property("text").toString() : QString();
}

std::string Utf8(const QString& text) {
  return text.toUtf8().toStdString();
}

// Route actions: a push by key, animated, without parameters.
Rx::Observable<RouteAction> PushOn(Rx::Observable<Rx::Unit> clicks, QPointer<Login> page,
                                   const char* key) {
  // Page and navigator are checked when the action runs, not at the click. `key` is kept as a bare
  // pointer, so it must be a string literal.
  return clicks.Map([page, key](const Rx::Unit&) -> RouteAction {
    return [page, key] {
      if (page && page->navigator())
        page->navigator()->PushNamed(QString::fromLatin1(key), std::nullopt, true);
    };
  });
}

}  // namespace

Login::Login(QObject* parent) : BasePanel(parent), session_(LoginStatusManager::Shared()) {}

Login::~Login() {
  pending_.Unsubscribe();
}

QQuickItem* Login::Container() const {
  // Starts from the page's own view and not from the navigator, unlike Form::Container; null when
  // there is no view.
  if (gameNode() && gameNode()->parentItem()) return gameNode()->parentItem();
  return gameNode();
}

std::vector<Rx::Observable<RouteAction>> Login::GenerateMutexRouteActions() {
  std::vector<Rx::Observable<RouteAction>> actions;
  QPointer<Login> self(this);
  // Only clicks that open another page are route actions; the login button is wired in
  // InstallHandlers.
  if (QQuickItem* button = UI::FirstButton(forgetPwdBtn))
    actions.push_back(PushOn(UI::Clicks(button), self, "ForgetPwd"));
  if (registerInteractableText)
    actions.push_back(PushOn(Form::LinkClicks(registerInteractableText), self, "Register"));
  return actions;
}

void Login::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  UI::StyleRounded(loginButton, clipShader, LoginCornerArea,
                   Utilities::ColorUtil::GetColorWithHeaxStr(u"#04856F"));
  // Installed before the stored values arrive, so filling the fields later runs the same edit
  // handlers as typing does.
  InstallHandlers();
  QPointer<Login> self(this);
  // The remembered password comes from the credential store, which answers later.
  Subscriptions().Add(session_.AccountInfo().WhenLoaded().Subscribe([self] {
    if (!self) return;
    // The fields must be filled before the policy check starts, because that check may call
    // LoginAction, which reads account and password from the fields.
    self->InitControls();
    self->AddInputLigihtEvent({self->accountIF, self->passwordIF},
                              {self->accountBottom, self->passwordBottom},
                              Utilities::ColorUtil::GetColorWithHeaxStr(u"#BDC4CE"));
    self->GetPolicyUpdateVersion();
  }));
  // Only a login from elsewhere is handled here; the other statuses are ignored by this page.
  Subscriptions().Add(session_.Status().Subscribe([self](LoginStatus status) {
    if (self && status == LoginStatus::RemoteLogin) self->ShowReLoginAlert();
  }));
}

void Login::OnDeinit(bool animated) {
  // Drops a request in flight as well as a login still waiting for its timer.
  pending_.Clear();
  BasePanel::OnDeinit(animated);
}

void Login::InstallHandlers() {
  QPointer<Login> self(this);
  // Connects a signal to a member function for as long as the page's subscriptions last. A part
  // the template lacks is logged and skipped, and the other handlers still work.
  auto on = [this, self](QQuickItem* item, const char* signal, void (Login::*handler)()) {
    if (!item) {
      Log::Error(std::string("view set-up: Login lacks a part for ") + signal);
      return;
    }
    Subscriptions().Add(UI::FromSignal(item, signal).Subscribe([self, handler] {
      if (self) (self.data()->*handler)();
    }));
  };
  on(agreementToggle, "checkedChanged()", &Login::OnAgreementToggled);
  on(accountIF, "textChanged()", &Login::OnAccountEdited);
  on(passwordIF, "textChanged()", &Login::OnPasswordEdited);
  if (QQuickItem* button = UI::FirstButton(visiableButton)) {
    Subscriptions().Add(UI::Clicks(button).Subscribe([self] {
      if (self) self->ChangeInputContentType();
    }));
  }
  if (agreementInteractableText) {
    Subscriptions().Add(Form::LinkClicks(agreementInteractableText).Subscribe([self] {
      if (self) self->OnAgreementLink();
    }));
  }
  UI::UiContext* context = Context();
  // The debounce needs the context's scheduler, so without a context neither the button nor Enter
  // is wired.
  if (QQuickItem* button = UI::FirstButton(loginButton); button && context) {
    // Enter in either field is a click of the login button while that is enabled (and
    // the page not waiting for its request: keys pass no touch filter).
    QPointer<QQuickItem> weakButton(button);
    auto enter = [self, weakButton](QQuickItem* field) {
      // Tested at each key press: the state of the button and of the page at that moment decides.
      return UI::FromSignal(field, "accepted()").Filter([self, weakButton](const Rx::Unit&) {
        return self && self->IsActive() && weakButton && weakButton->isEnabled();
      });
    };
    std::vector<Rx::Observable<Rx::Unit>> submits{UI::Clicks(button)};
    for (QQuickItem* field : {accountIF.data(), passwordIF.data()})
      if (field) submits.push_back(enter(field));
    // Merged before the debounce, so a click and an Enter in quick succession count as one submit;
    // debouncing each source alone would let both through.
    Subscriptions().Add(Rx::Merge(std::move(submits))
                            .Debounce(Define::UIInterval::ResponseInterval, context->Scheduler())
                            .Subscribe([self] {
                              if (!self) return;
                              // Blocks further submits until LoginAction's answer sets the page
                              // active again.
                              self->SetIsActive(false);
                              self->LoginAction();
                            }));
  }
}

void Login::InitControls() {
  if (accountIF) accountIF->setProperty("maximumLength", AccountMaxLength);
  if (passwordIF) passwordIF->setProperty("maximumLength", PasswordMaxLength);
  if (QQuickItem* image = UI::FirstImage(visiableButton))
    image->setProperty("source", cipherSprite);
  auto& info = session_.AccountInfo();
  if (accountIF) accountIF->setProperty("text", QString::fromStdString(info.Account()));
  if (passwordIF) passwordIF->setProperty("text", QString::fromStdString(info.Password()));
  SetToggle(info.AgreementChecked());
  // The fields and the toggle report only real changes: a value equal to the one already there
  // runs no handler. The form state is therefore also set directly from the stored info, and the
  // button redrawn.
  form_.SetEnabled(info.CanLogin());
  UpdateLoginButton();
}

void Login::SetToggle(bool on) {
  // A real change runs OnAgreementToggled, which also stores the new state.
  if (agreementToggle) agreementToggle->setProperty("checked", on);
}

void Login::OnAgreementToggled() {
  // Runs only on the toggle's own signal, so the item exists here.
  const bool on = agreementToggle->property("checked").toBool();
  session_.AccountInfo().SetAgreementChecked(on);
  form_.AgreementChanged(on);
  UpdateLoginButton();
}

void Login::OnAccountEdited() {
  const QString text = TextOf(accountIF);
  // Account info and form_ see only filtered text. If the filter removes something, this run ends
  // after rewriting the field, and the run caused by the rewrite stores the result.
  const std::string cleaned = Utilities::RegexUtil::FilterEmoji(Utf8(text));
  if (cleaned != Utf8(text)) {
    accountIF->setProperty("text", QString::fromStdString(cleaned));  // reports again
    return;
  }
  session_.AccountInfo().SetAccount(cleaned);
  form_.AccountChanged(cleaned);
  UpdateLoginButton();
}

void Login::OnPasswordEdited() {
  const QString text = TextOf(passwordIF);
  // Works in two runs like OnAccountEdited, so what is stored and what LoginAction later reads
  // from the field agree.
  const std::string cleaned = Utilities::RegexUtil::FilterEmoji(Utf8(text));
  if (cleaned != Utf8(text)) {
    passwordIF->setProperty("text", QString::fromStdString(cleaned));
    return;
  }
  session_.AccountInfo().SetPassword(cleaned);
  form_.PasswordChanged(cleaned);
  UpdateLoginButton();
}

void Login::UpdateLoginButton() {
  if (!loginButton) return;
  const bool enabled = form_.LoginEnabled();
  QQuickItem* button = UI::FirstButton(loginButton);
  // The Enter filter in InstallHandlers reads this same property, so it gates the keyboard as well
  // as the click.
  if (button) button->setProperty("enabled", enabled);
  QColor color = Utilities::ColorUtil::GetColorWithHeaxStr(u"#04856F");
  // The colour goes on the outer item, the enabled state on the control inside it.
  color.setAlphaF(enabled ? 1.0f : 0.5f);
  UI::StyleRounded(loginButton, clipShader, LoginCornerArea, color);
}

void Login::OnAgreementLink() {
  Form::OpenPolicy(*this);
}

void Login::ChangeInputContentType() {
  // Flipped first, because sprite and echo mode are both chosen from it: going from false to true
  // gives plainSprite and echoMode 0.
  passwordShown_ = !passwordShown_;
  emit passwordShownChanged();
  if (QQuickItem* image = UI::FirstImage(visiableButton))
    image->setProperty("source", passwordShown_ ? plainSprite : cipherSprite);
  if (passwordIF) {
    // TextInput.Normal = 0, TextInput.Password = 2.
    passwordIF->setProperty("echoMode", passwordShown_ ? 0 : 2);
    // Puts the caret after the last character.
    passwordIF->setProperty("cursorPosition", TextOf(passwordIF).size());
  }
}

void Login::PopBack() {
  if (navigator()) navigator()->Pop(true, std::nullopt);
}

void Login::ShowError(const QString& text) {
  Utilities::ToastUtil::AddToastWith(text, Utilities::ToastIconType::Error, Container(), 2);
}

void Login::LoginAction() {
  UI::UiContext* context = Context();
  if (!context) return;
  // The body carries the password digest: it goes nowhere but the request.
  std::string body = LoginBody(Utf8(TextOf(accountIF)), Utf8(TextOf(passwordIF)),
                               session_.Services().device->MacAddress());
  QPointer<Login> self(this);
  pending_.Add(Define::ServicePostJson<DOs::UserLoginInfo>(Define::NetworkLink::Login(),
                                                           std::move(body), context->Scheduler())
                   .Subscribe(
                       [self](const Define::ObservableResponse<DOs::UserLoginInfo>& r) {
                         if (!self) return;
                         // Undoes the SetIsActive(false) of the submit handler. It comes before
                         // the result is examined, so a refused login can be tried again.
                         self->SetIsActive(true);
                         // A 200 without data counts as a failure and shows the response's
                         // message.
                         if (r.code == 200 && r.data) {
                           // The page does not navigate itself: the session change leads to the
                           // next page.
                           self->session_.Login(*r.data);
                         } else {
                           self->ShowError(QString::fromStdString(r.message));
                         }
                       },
                       [self](std::exception_ptr) {
                         // The stream's error ends the request too, so the page is reactivated
                         // here as well; the exception's text is not shown, only the fixed
                         // message.
                         if (!self) return;
                         self->SetIsActive(true);
                         self->ShowError(QString::fromUtf8(LoginFailed));
                       }));
}

void Login::ShowReLoginAlert() {
  QPointer<Login> self(this);
  Utilities::AlertUtil::CreatAlertWith(
      QString::fromUtf8(ReLoginTitle), QStringLiteral("确定"), QStringLiteral("取消"), Container(),
      [self] {
        if (!self) return;
        // Confirming counts as consent. It is stored directly, since SetToggle reports nothing
        // when the box is already ticked.
        self->session_.AccountInfo().SetAgreementChecked(true);
        self->SetToggle(true);
        UI::UiContext* context = self->Context();
        if (!context) return;
        // Kept in pending_, so a page left within these 250 ms sends no login. Cancelling the
        // alert has no callback and leaves the form as it is.
        self->pending_.Add(Rx::Timer(kAwaitLogin, context->Scheduler()).Subscribe([self] {
          if (self) self->LoginAction();
        }));
      },
      nullptr);
}

void Login::GetPolicyUpdateVersion() {
  UI::UiContext* context = Context();
  if (!context) return;
  QPointer<Login> self(this);
  pending_.Add(
      Define::ServiceGet<Json::Value>(Define::NetworkLink::GetPolicyVersion(), context->Scheduler())
          .Subscribe([self](const Define::ObservableResponse<Json::Value>& r) {
            if (!self) return;
            Platform::Preferences& preferences = *self->session_.Services().preferences;
            // Must be read before the new version is stored below: the decision compares against
            // the old one, and its emptiness is passed to the dialog later.
            const std::string agreed = preferences.GetString(kPolicyVersionKey, "");
            const PolicyCheck check = DecidePolicyCheck(r, agreed);
            // Stored as soon as it is known, before the user answers the dialog. That consent is
            // outstanding is recorded by removing AgreementKey, not by the version.
            if (check.version) preferences.SetString(kPolicyVersionKey, *check.version);
            if (check.url) preferences.SetString(kPolicyUrlKey, *check.url);
            if (check.showUpdateDialog) {
              // Unticking runs OnAgreementToggled at once, so whatever that stores comes before
              // the removal of the key and cannot undo it.
              self->SetToggle(false);
              // The earlier consent no longer covers this policy: no automatic login on
              // the next start either, until the user agrees again and signs in.
              preferences.Remove(DOs::LoginAccountInfo::AgreementKey);
              preferences.Flush();
              Utilities::CreatePolicyUpadteAlert(
                  self->Container(),
                  [self] {
                    // Agreeing ticks the box and stores the consent but does not log in; the user
                    // still has to submit.
                    if (!self) return;
                    self->SetToggle(true);
                    self->session_.AccountInfo().SetAgreementChecked(true);
                  },
                  agreed.empty());
              // Leaves before the automatic login, which must not start while the dialog awaits
              // consent.
              return;
            }
            // Both must hold: the check's permission and stored info that suffices for a login.
            if (check.loginIfPossible && self->session_.AccountInfo().CanLogin())
              self->LoginAction();
          }));
}

}  // namespace Orvanta::Panel
