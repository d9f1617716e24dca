#pragma once
// What the account pages share: reading and cleaning their input fields, the step
// buttons, the password visibility buttons, toasts in the page's container, the
// privacy-policy link and the clicks of text links.
#include <QColor>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "account/page/password_modify_type.h"
#include "core/rx/observable.h"
#include "ui/alerts/toast_util.h"
#include "ui/nav/i_panel.h"

namespace Orvanta {
class BasePanel;
}

namespace Orvanta::Panel::Form {

inline constexpr const char* kStepColor = "#04856F";
inline constexpr const char* kRestingUnderline = "#BDC4CE";
inline constexpr double kCornerArea = 16;
inline constexpr const char* kMismatch = "密码不一致";

QString TextOf(const QQuickItem* field);
std::string Utf8(const QString& text);
inline std::string Utf8Of(const QQuickItem* field) {
  return Utf8(TextOf(field));
}

// Replaces the field's text by FilterEmoji of it. True when that changed the text: the
// field then reports the cleaned text again, and the caller waits for that report.
bool FilterField(QQuickItem* field);

// The step button's state and colour: "#04856F" at alpha 1 (enabled) or 0.5. Without a
// corner area the template's stays.
void StyleStepButton(QQuickItem* button, const QString& shader, bool enabled,
                     std::optional<double> cornerArea = kCornerArea);

// Flips `field` between password input and plain text and the button's image between
// the two sprites; the caret goes to the end. Returns whether the text is now shown.
bool ToggleEcho(QQuickItem* field, QQuickItem* button, bool shown, const QString& cipherSprite,
                const QString& plainSprite);
void ShowSprite(QQuickItem* button, const QString& sprite);

// The container the page shows its toasts in (the navigator's parent).
QQuickItem* Container(const BasePanel& page);
void Toast(const BasePanel& page, const QString& text,
           Utilities::ToastIconType type = Utilities::ToastIconType::Error);
inline void Toast(const BasePanel& page, const std::string& text,
                  Utilities::ToastIconType type = Utilities::ToastIconType::Error) {
  Toast(page, QString::fromStdString(text), type);
}

// Whether no other page covers `page`.
bool IsTop(const BasePanel& page);

// Runs `handler` on every emission of the argument-less `signal` of `item`, for the life
// of the page; a missing item is a view set-up fault.
void On(BasePanel& page, QQuickItem* item, const char* signal, std::function<void()> handler);

// The clicks of an InteractableText's links.
Rx::Observable<Rx::Unit> LinkClicks(QQuickItem* label);

// Opens the remembered privacy-policy address, or fetches it (messages in `page`'s
// container).
void OpenPolicy(const BasePanel& page);

// Route parameters of the required type; anything else reads as missing.
std::optional<QString> TextParameter(const UI::RouteInfo& info, const char* key);
std::optional<bool> BoolParameter(const UI::RouteInfo& info, const char* key);
std::optional<Define::PasswordModifyType> TypeParameter(const UI::RouteInfo& info, const char* key);
QVariant TypeValue(Define::PasswordModifyType type);

// Pops the page (animated) on the scheduler's next turn: a page may not leave the
// stack inside its own start.
void PopSoon(BasePanel& page);

}  // namespace Orvanta::Panel::Form
