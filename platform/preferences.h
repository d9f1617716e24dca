#pragma once
// Small key-value state that survives restarts (remembered account, flags, search
// history). Never put passwords or tokens here: they belong in the CredentialStore.
#include <cstdint>
#include <string>
#include <string_view>

namespace Orvanta::Platform {

class Preferences {
 public:
  virtual ~Preferences() = default;

  // A missing key, or a value that cannot be read as the asked type, gives `fallback`.
  virtual std::string GetString(std::string_view key, std::string_view fallback) const = 0;
  virtual int64_t GetInt(std::string_view key, int64_t fallback) const = 0;
  virtual bool GetBool(std::string_view key, bool fallback) const = 0;

  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetInt(std::string_view key, int64_t value) = 0;
  virtual void SetBool(std::string_view key, bool value) = 0;

  virtual bool Contains(std::string_view key) const = 0;
  virtual void Remove(std::string_view key) = 0;
  // Writes pending changes out now (they are written eventually anyway).
  virtual void Flush() = 0;
};

}  // namespace Orvanta::Platform
