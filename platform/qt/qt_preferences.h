#pragma once
// Preferences on QSettings: the application's native settings by default, or an INI
// file at a given path.
#include <QSettings>
#include <memory>
#include <string>

#include "platform/preferences.h"

namespace Orvanta::Platform {

class QtPreferences final : public Preferences {
 public:
  QtPreferences();  // organisation and application name of the QCoreApplication
  explicit QtPreferences(const std::string& iniFile);

  std::string GetString(std::string_view key, std::string_view fallback) const override;
  int64_t GetInt(std::string_view key, int64_t fallback) const override;
  bool GetBool(std::string_view key, bool fallback) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void SetInt(std::string_view key, int64_t value) override;
  void SetBool(std::string_view key, bool value) override;
  bool Contains(std::string_view key) const override;
  void Remove(std::string_view key) override;
  void Flush() override;

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace Orvanta::Platform
