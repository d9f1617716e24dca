/*
 * Getters go through the typed Get template, and setters replace whatever the key held, including
 * its type. After SetInt("a", 1) and SetBool("a", true), GetInt("a", 5) returns 5.
 */
#include "platform/fake/fake_preferences.h"

namespace Orvanta::Platform {

std::string FakePreferences::GetString(std::string_view key, std::string_view fallback) const {
  return Get<std::string>(key, std::string(fallback));
}
int64_t FakePreferences::GetInt(std::string_view key, int64_t fallback) const {
  return Get<int64_t>(key, fallback);
}
bool FakePreferences::GetBool(std::string_view key, bool fallback) const {
  return Get<bool>(key, fallback);
}
void FakePreferences::SetString(std::string_view key, std::string_view value) {
  // The view is copied into an owned string, so the stored value does not depend on the caller's
  // buffer.
  values_.insert_or_assign(std::string(key), Value(std::string(value)));
}
void FakePreferences::SetInt(std::string_view key, int64_t value) {
  values_.insert_or_assign(std::string(key), Value(value));
}
void FakePreferences::SetBool(std::string_view key, bool value) {
  values_.insert_or_assign(std::string(key), Value(value));
}
bool FakePreferences::Contains(std::string_view key) const {
  return values_.find(key) != values_.end();
}
void FakePreferences::Remove(std::string_view key) {
  // An absent key is left alone without an error.
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

}  // namespace Orvanta::Platform
