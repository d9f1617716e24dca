/*
 * Holds the field, button, toast and route-parameter helpers of the account pages as free
 * functions without state of their own. Most accept a null item and then do nothing or return an
 * empty value, so pages can pass template parts unchecked. Subscriptions made here are stored in
 * the page's own set, and callbacks that may run late hold QPointers.
 */
#include "account/page/form_helpers.h"

#include <QPointer>

#include "account/login_status_manager.h"
#include "account/regex_util.h"
#include "core/log/log.h"
#include "ui/alerts/dialog_parts.h"
#include "ui/alerts/open_link.h"
#include "ui/nav/base_panel.h"
#include "ui/nav/navigator.h"
#include "ui/nav/signal_stream.h"
#include "ui/nav/ui_context.h"
#include "ui/nav/view_query.h"
#include "ui/text/interactable_text.h"
#include "ui/widgets/color_util.h"
#include "ui/widgets/round_rect_graphic.h"

namespace Orvanta::Panel::Form {

QString TextOf(const QQuickItem* field) {
  return field ? field->property("text").toString() : QString();
}

std::string Utf8(const QString& text) {
  return text.toUtf8().toStdString();
}

bool FilterField(QQuickItem* field) {
  if (!field) return false;
  const std::string text = Utf8Of(field);
  const std::string cleaned = Utilities::RegexUtil::FilterEmoji(text);
  // This is what ends the cycle: the report caused by the rewrite below finds nothing more to
  // filter and returns false, and the caller goes on with the cleaned text.
  if (cleaned == text) return false;
  field->setProperty("text", QString::fromStdString(cleaned));
  return true;
}

void StyleStepButton(QQuickItem* button, const QString& shader, bool enabled,
                     std::optional<double> cornerArea) {
  if (!button) return;
  // `button` is the styled outer item, while the enabled state belongs to the clickable control
  // found in it.
  if (QQuickItem* control = UI::FirstButton(button)) control->setProperty("enabled", enabled);
  QColor color = Utilities::ColorUtil::GetColorWithHeaxStr(QString::fromLatin1(kStepColor));
  color.setAlphaF(enabled ? 1.0f : 0.5f);
  // Passing nullopt changes shader and colour only; without a RoundRectGraphic the enabled state
  // is all that changes.
  if (!cornerArea) {
    auto* graphic =
        qobject_cast<Utilities::RoundRectGraphic*>(UI::FindFirstItem(button, [](QQuickItem* i) {
          return qobject_cast<Utilities::RoundRectGraphic*>(i) != nullptr;
        }));
    if (!graphic) return;
    graphic->SetShader(shader);
    graphic->SetColor(color);
    return;
  }
  UI::StyleRounded(button, shader, *cornerArea, color);
}

void ShowSprite(QQuickItem* button, const QString& sprite) {
  if (QQuickItem* image = UI::FirstImage(button)) image->setProperty("source", sprite);
}

bool ToggleEcho(QQuickItem* field, QQuickItem* button, bool shown, const QString& cipherSprite,
                const QString& plainSprite) {
  // `shown` is the state before the click; the caller has to keep the returned value for the next
  // one. With shown = false the plain sprite and echoMode 0 are set and true is returned.
  const bool nowShown = !shown;
  ShowSprite(button, nowShown ? plainSprite : cipherSprite);
  if (field) {
    // TextInput.Normal = 0, TextInput.Password = 2.
    field->setProperty("echoMode", nowShown ? 0 : 2);
    field->setProperty("cursorPosition", TextOf(field).size());
  }
  return nowShown;
}

QQuickItem* Container(const BasePanel& page) {
  // Falls back from the navigator's parent to the view's parent, then to the view, which may be
  // null.
  if (page.navigator() && page.navigator()->Parent()) return page.navigator()->Parent();
  QQuickItem* view = page.gameNode();
  return view && view->parentItem() ? view->parentItem() : view;
}

void Toast(const BasePanel& page, const QString& text, Utilities::ToastIconType type) {
  Utilities::ToastUtil::AddToastWith(text, type, Container(page), 2);
}

bool IsTop(const BasePanel& page) {
  return page.navigator() && page.navigator()->TopPanel() == &page;
}

void On(BasePanel& page, QQuickItem* item, const char* signal, std::function<void()> handler) {
  if (!item) {
    Log::Error(std::string("view set-up: ") + page.metaObject()->className() +
               " lacks a part for " + signal);
    return;
  }
  // The page's subscription set owns the connection, so it ends with that set. A handler that
  // captures the page still guards its own pointer.
  page.Subscriptions().Add(UI::FromSignal(item, signal).Subscribe(std::move(handler)));
}

Rx::Observable<Rx::Unit> LinkClicks(QQuickItem* label) {
  QPointer<QQuickItem> weak(label);
  // The label is looked up on subscribing, not here, as it may be gone by then; the stream then
  // stays silent. Each subscriber gets its own connection, cut when it unsubscribes.
  return Rx::Observable<Rx::Unit>([weak](const Rx::Observer<Rx::Unit>& down) {
    auto* text = qobject_cast<Utilities::InteractableText*>(weak.data());
    if (!text) return;
    auto c = QObject::connect(text, &Utilities::InteractableText::clickInteractableText,
                              [down](const QString&) { down.OnNext(Rx::Unit{}); });
    down.Add(Rx::Subscription([c] { QObject::disconnect(c); }));
  });
}

void OpenPolicy(const BasePanel& page) {
  LoginStatusManager& session = LoginStatusManager::Shared();
  // A stored address is opened without asking the service.
  const std::string url =
      session.Services().preferences->GetString(LoginStatusManager::PolicyUrlKey, "");
  QPointer<QQuickItem> container = Container(page);
  if (!url.empty()) {
    Utilities::OpenLink(*session.Services().browser, *session.Services().clipboard, url, container);
    return;
  }
  // The answer can come after the page has closed, so the callback holds the container weakly and
  // not the page.
  session.GetPolicyUrl([container](const std::string& text) {
    if (container)
      Utilities::ToastUtil::AddToastWith(QString::fromStdString(text),
                                         Utilities::ToastIconType::Error, container, 2);
  });
}

namespace {
// The result points into the map behind `info` and is valid only as long as that map is unchanged.
const QVariant* Find(const UI::RouteInfo& info, const char* key) {
  if (!info) return nullptr;
  auto it = info->constFind(QString::fromLatin1(key));
  return it == info->constEnd() ? nullptr : &*it;
}
}  // namespace

std::optional<QString> TextParameter(const UI::RouteInfo& info, const char* key) {
  const QVariant* v = Find(info, key);
  // The stored type must match exactly: an int 1 is not converted to "1" but reads as missing.
  if (!v || v->typeId() != QMetaType::QString) return std::nullopt;
  return v->toString();
}

std::optional<bool> BoolParameter(const UI::RouteInfo& info, const char* key) {
  const QVariant* v = Find(info, key);
  if (!v || v->typeId() != QMetaType::Bool) return std::nullopt;
  return v->toBool();
}

std::optional<Define::PasswordModifyType> TypeParameter(const UI::RouteInfo& info,
                                                        const char* key) {
  const QVariant* v = Find(info, key);
  if (!v || v->typeId() != QMetaType::Int) return std::nullopt;
  const int value = v->toInt();
  // Bounds the int before the cast. Forgotton serves as the highest value, so an enumerator added
  // after it is rejected until this bound is moved.
  if (value < 0 || value > static_cast<int>(Define::PasswordModifyType::Forgotton))
    return std::nullopt;
  return static_cast<Define::PasswordModifyType>(value);
}

QVariant TypeValue(Define::PasswordModifyType type) {
  return QVariant(static_cast<int>(type));
}

void PopSoon(BasePanel& page) {
  UI::UiContext* context = page.Context();
  if (!context) return;
  QPointer<BasePanel> self(&page);
  page.Subscriptions().Add(Rx::Timer(Rx::Duration::zero(), context->Scheduler()).Subscribe([self] {
    // Another page may have been pushed before the timer fires; Pop would then remove that one,
    // hence the second look at the top.
    if (self && IsTop(*self)) self->navigator()->Pop(true, std::nullopt);
  }));
}

}  // namespace Orvanta::Panel::Form
