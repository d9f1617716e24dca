/*
 * Converts between the program's std::string text and Qt's QString on the way to and from the
 * clipboard.
 */
#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/qt/qt_strings.h"

namespace Orvanta::Platform {

std::string QtClipboard::GetText() const {
  return ToStdString(QGuiApplication::clipboard()->text());
}

void QtClipboard::SetText(std::string_view text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

}  // namespace Orvanta::Platform
