/*
 * Passes sizes explicitly, so a view needs no terminating zero and embedded zeros survive.
 */
#pragma once
// UTF-8 conversions between the plain C++ interfaces and Qt.
#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace Orvanta::Platform {

// Malformed UTF-8 becomes replacement characters, so arbitrary bytes do not survive a round trip;
// ToByteArray copies them unchanged.
inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStdString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}
inline QByteArray ToByteArray(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string ToStdString(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace Orvanta::Platform
