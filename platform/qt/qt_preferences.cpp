/*
 * Reads and writes typed values through one QSettings object that this class owns. Each getter
 * looks the key up as a QVariant and returns the caller's fallback when the entry is missing or
 * does not convert. Numbers and flags are parsed from text, so native and INI storage give the
 * same answers.
 */
#include "platform/qt/qt_preferences.h"

#include "platform/qt/qt_strings.h"

namespace Orvanta::Platform {

QtPreferences::QtPreferences() : settings_(std::make_unique<QSettings>()) {}

QtPreferences::QtPreferences(const std::string& iniFile)
    : settings_(std::make_unique<QSettings>(ToQString(iniFile), QSettings::IniFormat)) {}

std::string QtPreferences::GetString(std::string_view key, std::string_view fallback) const {
  const QVariant value = settings_->value(ToQString(key));
  if (!value.isValid() || !value.canConvert<QString>()) return std::string(fallback);
  return ToStdString(value.toString());
}

int64_t QtPreferences::GetInt(std::string_view key, int64_t fallback) const {
  const QVariant value = settings_->value(ToQString(key));
  if (!value.isValid()) return fallback;
  // INI files keep every value as text.
  bool ok = false;
  // "42" gives 42, while "42px" or a number beyond 64 bits clears ok and gives the fallback.
  const qlonglong number = value.toString().toLongLong(&ok);
  return ok ? static_cast<int64_t>(number) : fallback;
}

bool QtPreferences::GetBool(std::string_view key, bool fallback) const {
  const QVariant value = settings_->value(ToQString(key));
  if (!value.isValid()) return fallback;
  // Accepts hand-edited spellings: " TRUE " reads as true, while "yes" matches neither list and
  // gives the fallback.
  const QString text = value.toString().trimmed().toLower();
  if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
  if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
  return fallback;
}

void QtPreferences::SetString(std::string_view key, std::string_view value) {
  settings_->setValue(ToQString(key), ToQString(value));
}

void QtPreferences::SetInt(std::string_view key, int64_t value) {
  settings_->setValue(ToQString(key), static_cast<qlonglong>(value));
}

void QtPreferences::SetBool(std::string_view key, bool value) {
  settings_->setValue(ToQString(key), value);
}

bool QtPreferences::Contains(std::string_view key) const {
  return settings_->contains(ToQString(key));
}

void QtPreferences::Remove(std::string_view key) {
  // QSettings also drops the keys below this one: removing "audio" removes "audio/volume" too.
  settings_->remove(ToQString(key));
}

void QtPreferences::Flush() {
  settings_->sync();
}

}  // namespace Orvanta::Platform
