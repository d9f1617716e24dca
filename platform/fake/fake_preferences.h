/*
 * Holds the values in one ordered map of variants, which a private template reads for each typed
 * getter. Setters and Remove change the map at once; Flush only raises a counter, so a test can
 * check that it was called.
 */
#pragma once
// In-memory preferences. Values keep their type: reading an int as a string gives the
// fallback, as a stored value of another type would.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "platform/preferences.h"

namespace Orvanta::Platform {

class FakePreferences final : public Preferences {
 public:
  using Value = std::variant<std::string, int64_t, bool>;

  std::string GetString(std::string_view key, std::string_view fallback) const override;
  int64_t GetInt(std::string_view key, int64_t fallback) const override;
  bool GetBool(std::string_view key, bool fallback) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void SetInt(std::string_view key, int64_t value) override;
  void SetBool(std::string_view key, bool value) override;
  bool Contains(std::string_view key) const override;
  void Remove(std::string_view key) override;
  void Flush() override { ++flushes_; }

  const std::map<std::string, Value, std::less<>>& Values() const { return values_; }
  int FlushCount() const { return flushes_; }

 private:
  template <class T>
  T Get(std::string_view key, T fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // get_if gives null when the variant holds another type, so a mismatch ends in the fallback
    // rather than an exception.
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : fallback;
  }

  // std::less<> lets find take a string_view without building a std::string key.
  std::map<std::string, Value, std::less<>> values_;
  int flushes_ = 0;
};

}  // namespace Orvanta::Platform
