/*
 * Fills the profile form, follows its edits and posts the four texts to the server. The route
 * parameter has three outcomes in OnStart: true sets up the first-login step, false shows the
 * stored values, and an absent one leaves the fields as they are. The index order of Fields() ties
 * the rest together, since reported_, the stored values and the texts in Save all rely on it. The
 * session's login info is changed only after an answer with code 200.
 */
#include "account/page/user_info.h"

#include "account/account_requests.h"
#include "account/login_status_manager.h"
#include "account/page/form_helpers.h"
#include "core/text/text.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "ui/alerts/dialog_parts.h"
#include "ui/nav/navigator.h"
#include "ui/nav/route_parameter_key.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

UserInfo::UserInfo(QObject* parent) : BasePanel(parent) {}

UserInfo::~UserInfo() {
  pending_.Unsubscribe();
}

// Keeps the first three characters and everything from the eighth on: "12345678901" becomes
// "123****8901". Texts of four to seven characters still get four asterisks, so "12345" becomes
// "123****"; three or fewer come back unchanged.
QString UserInfo::MaskPhone(const QString& phone) {
  if (phone.size() <= 3) return phone;
  return phone.left(3) + QStringLiteral("****") + phone.mid(7);
}

// The order is name, e-mail, organisation, address. An entry is null when the template did not set
// that part, so callers check before use.
std::array<QQuickItem*, 4> UserInfo::Fields() const {
  return {NameField.data(), EMailField.data(), OrganizationField.data(), AddressField.data()};
}

void UserInfo::OnStart(bool animated) {
  // Kept as an optional because absent and false differ further down; isFirst alone treats both as
  // false.
  const auto first = Form::BoolParameter(Info(), Define::RouteParameterKey::isSetUserInfo);
  isFirst = first.value_or(false);
  if (isFirst) SetEdgeGesture(false);
  BasePanel::OnStart(animated);
  UI::StyleRounded(SaveBtn, clipShader, Form::kCornerArea,
                   QColor(QString::fromLatin1(Form::kStepColor)));
  LoginStatusManager& session = LoginStatusManager::Shared();
  const DOs::UserLoginInfo& user = session.CurrentLoginInfo();
  if (PhoheText)
    PhoheText->setProperty("text", MaskPhone(QString::fromStdString(Text::OrEmpty(user.phone))));
  if (NavigationBar()) NavigationBar()->SetTitle(QString::fromUtf8(Title));
  for (QQuickItem* field : Fields())
    if (field) field->setProperty("maximumLength", FieldMaxLength);
  AddInputLigihtEvent({NameField, EMailField, OrganizationField, AddressField},
                      {NameBottom, EmailBottom, OrganizationBottom, AddressBottom},
                      QColor(QString::fromLatin1(Form::kRestingUnderline)));

  UI::UiContext* context = Context();
  QPointer<UserInfo> self(this);
  // Tests that the parameter is present, not that it is true.
  if (first) {
    if (isFirst) {
      if (NavigationBar()) NavigationBar()->HiddenLeftItem();
      if (PasswordItem) PasswordItem->setVisible(false);
      if (NavigationBar() && skipButtonTemplate)
        skipItem_ = NavigationBar()->AddRightNavigationItem(skipButtonTemplate, SkipWidth);
      if (QQuickItem* skip = UI::FirstButton(skipItem_); skip && context) {
        Subscriptions().Add(
            UI::Clicks(skip)
                .ThrottleFirst(Define::UIInterval::ResponseInterval, context->Scheduler())
                .Subscribe([] { LoginStatusManager::Shared().PushToLogin(); }));
      }
    } else {
      // Must stay in the order of Fields(), because the loop below pairs the two by index.
      const std::array<std::string, 4> values = {
          Text::OrEmpty(user.name), Text::OrEmpty(user.email), Text::OrEmpty(user.companyName),
          Text::OrEmpty(user.companyAddress)};
      const auto fields = Fields();
      for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i]) fields[i]->setProperty("text", QString::fromStdString(values[i]));
      ShowPassword();
    }
  }
  const auto fields = Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    // Runs after the stored values are filled in and before the signal is connected, so that
    // filling does not count as an edit and UpdateSaveButton below already sees the initial texts.
    if (fields[i]) reported_[i] = Form::TextOf(fields[i]);
    Form::On(*this, fields[i], "textChanged()", [self, i] {
      if (self) self->OnEdited(i);
    });
  }
  UpdateSaveButton();
  if (QQuickItem* save = UI::FirstButton(SaveBtn); save && context) {
    Subscriptions().Add(
        UI::Clicks(save)
            .ThrottleFirst(Define::UIInterval::ResponseInterval, context->Scheduler())
            .Subscribe([self] {
              if (self) self->Save();
            }));
  }
}

void UserInfo::OnResume(const UI::ResumeValue& value) {
  BasePanel::OnResume(value);
  if (!isFirst) ShowPassword();  // back from the change of password
}

void UserInfo::OnBackKey() {
  if (!isFirst) BasePanel::OnBackKey();
}

// pending_ holds the save request, which is kept apart from the click handlers in Subscriptions()
// and so is cleared here by itself.
void UserInfo::OnDeinit(bool animated) {
  pending_.Clear();
  BasePanel::OnDeinit(animated);
}

std::vector<Rx::Observable<RouteAction>> UserInfo::GenerateMutexRouteActions() {
  QPointer<UserInfo> self(this);
  std::vector<Rx::Observable<RouteAction>> actions;
  // The click yields an action instead of pushing the page directly. The page is checked again
  // inside that action, since it may be gone by the time the action runs.
  if (QQuickItem* button = UI::FirstButton(PasswordItemBtn)) {
    actions.push_back(UI::Clicks(button).Map([self](const Rx::Unit&) -> RouteAction {
      return [self] {
        if (self && self->navigator())
          self->navigator()->PushNamed(QStringLiteral("ModifyPwd"), std::nullopt, true);
      };
    }));
  }
  return actions;
}

void UserInfo::ShowPassword() {
  if (!PasswordShowText) return;
  const std::string& password = LoginStatusManager::Shared().AccountInfo().Password();
  // One asterisk per UTF-16 unit of the password, so "abc123" shows six and an empty password
  // shows nothing.
  PasswordShowText->setProperty("text", QString(QString::fromStdString(password).size(), u'*'));
}

void UserInfo::OnEdited(size_t index) {
  QQuickItem* field = Fields()[index];
  // When the filter reports true, the handler ends before reported_ is touched.
  if (Form::FilterField(field)) return;
  const QString text = Form::TextOf(field);
  // A signal that leaves the text as last recorded needs no update of the button.
  if (text == reported_[index]) return;
  reported_[index] = text;
  UpdateSaveButton();
}

// Reads the state back from the button itself, so there is no second flag to keep in step; without
// a button the answer is false.
bool UserInfo::SaveEnabled() const {
  QQuickItem* button = UI::FirstButton(SaveBtn);
  return button && button->property("enabled").toBool();
}

// Only the first-login step with all four texts empty disables the button; a single name is enough
// to enable it. Outside that step it stays enabled even when everything is cleared, so stored
// values can be blanked.
void UserInfo::UpdateSaveButton() {
  bool allEmpty = true;
  for (const QString& text : reported_) allEmpty = allEmpty && text.isEmpty();
  if (QQuickItem* button = UI::FirstButton(SaveBtn))
    button->setProperty("enabled", !(isFirst && allEmpty));
}

void UserInfo::Save() {
  UI::UiContext* context = Context();
  if (!context) return;
  const auto fields = Fields();
  std::array<std::string, 4> texts;
  // The texts are read once here and captured by value, so whatever is typed while the request
  // runs does not end up in the session.
  for (size_t i = 0; i < fields.size(); ++i) texts[i] = Form::Utf8Of(fields[i]);
  LoginStatusManager& session = LoginStatusManager::Shared();
  // The phone comes from the session because the label holds only the masked form.
  std::string body = UserInfoBody(Text::OrEmpty(session.CurrentLoginInfo().phone), texts[0],
                                  texts[1], texts[2], texts[3]);
  QPointer<UserInfo> self(this);
  pending_.Add(Define::ServicePostJson<Json::Value>(Define::NetworkLink::updateUserInfo(),
                                                    std::move(body), context->Scheduler())
                   .Subscribe([self, texts](const Define::ObservableResponse<Json::Value>& r) {
                     if (!self) return;
                     // A refused save leaves the session and the typed texts alone and keeps the
                     // page open for another try.
                     if (r.code != 200) {
                       Form::Toast(*self, r.message);
                       return;
                     }
                     LoginStatusManager& shared = LoginStatusManager::Shared();
                     DOs::UserLoginInfo& user = shared.CurrentLoginInfo();
                     // Copies the saved texts into the shared session, so that the next visit with
                     // the parameter set to false shows them.
                     user.name = texts[0];
                     user.email = texts[1];
                     user.companyName = texts[2];
                     user.companyAddress = texts[3];
                     if (self->isFirst) {
                       shared.PushToLogin();
                     } else if (self->navigator()) {
                       // The page below receives "setUserInfo" as the result of this pop.
                       self->navigator()->Pop(true, QStringLiteral("setUserInfo"));
                     }
                   }));
}

}  // namespace Orvanta::Panel
