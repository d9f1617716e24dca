/*
 * Takes a free text, holds it to a byte limit while it is typed and posts it together with the
 * account's id. Each edit runs through OnEdited, which may rewrite the field and then leaves the
 * rest to the change report this causes. Submit reads the field itself and keeps its request in
 * pending_, which is emptied when the page goes.
 */
#include "account/page/feed_back.h"

#include "account/account_requests.h"
#include "account/login_status_manager.h"
#include "account/page/form_helpers.h"
#include "core/log/log.h"
#include "core/text/text.h"
#include "net/network_link.h"
#include "net/service_call.h"
#include "ui/nav/navigator.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"

namespace Orvanta::Panel {

std::string CutUtf8(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Reading text[end] is in range because the text is longer than maxBytes here. Example: "a中" is
  // the bytes 61 E4 B8 AD; with maxBytes 3, end steps back from AD over B8 to the lead byte E4 at
  // index 1, and "a" remains.
  size_t end = maxBytes;
  // Back to the first byte of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

FeedBack::FeedBack(QObject* parent) : BasePanel(parent) {}

FeedBack::~FeedBack() {
  pending_.Unsubscribe();
}

void FeedBack::OnStart(bool animated) {
  BasePanel::OnStart(animated);
  Form::StyleStepButton(SubmitBtn, clipShader, true);
  if (NavigationBar()) NavigationBar()->SetTitle(QString::fromUtf8(Title));
  QPointer<FeedBack> self(this);
  Form::On(*this, FeedBackTextField, "textChanged()", [self] {
    if (self) self->OnEdited();
  });
  if (QQuickItem* button = UI::FirstButton(SubmitBtn)) {
    Subscriptions().Add(UI::Clicks(button).Subscribe([self] {
      if (self) self->Submit();
    }));
  }
}

void FeedBack::OnDeinit(bool animated) {
  pending_.Clear();
  BasePanel::OnDeinit(animated);
}

void FeedBack::OnEdited() {
  // A changed text is reported again, and that second run does the counting.
  if (Form::FilterField(FeedBackTextField)) return;
  const std::string text = Form::Utf8Of(FeedBackTextField);
  const std::string cut = CutUtf8(text, kMaxBytes);
  // Reached with a difference only for a non-empty text, so the field exists. The caret is counted
  // in UTF-16 units, hence the QString's size and not the byte count.
  if (cut != text) {
    FeedBackTextField->setProperty("text", QString::fromStdString(cut));
    FeedBackTextField->setProperty("cursorPosition", QString::fromStdString(cut).size());
    return;
  }
  const int bytes = static_cast<int>(text.size());
  if (bytes == textBytes_) return;
  textBytes_ = bytes;
  emit textBytesChanged();
}

void FeedBack::Submit() {
  const std::string text = Form::Utf8Of(FeedBackTextField);
  if (text.empty()) {
    Log::Debug("输入框内容为空");
    return;
  }
  UI::UiContext* context = Context();
  if (!context) return;
  QQuickItem* button = UI::FirstButton(SubmitBtn);
  // Disabled until the answer, so a second click cannot send the text twice. This follows the
  // context check, whose early return would otherwise leave the button disabled.
  if (button) button->setProperty("enabled", false);
  LoginStatusManager& session = LoginStatusManager::Shared();
  std::string body = FeedBackBody(Text::OrEmpty(session.CurrentLoginInfo().id), text);
  QPointer<FeedBack> self(this);
  QPointer<QQuickItem> weakButton(button);
  pending_.Add(Define::ServicePostJson<Json::Value>(Define::NetworkLink::FeedBackSubmit(),
                                                    std::move(body), context->Scheduler())
                   .Subscribe([self, weakButton](const Define::ObservableResponse<Json::Value>& r) {
                     if (weakButton) weakButton->setProperty("enabled", true);
                     if (!self) return;
                     if (r.code == 200) {
                       if (self->navigator())
                         self->navigator()->Pop(true, QStringLiteral("feedBack"));
                       return;
                     }
                     Form::Toast(*self, r.message);
                   }));
}

}  // namespace Orvanta::Panel
