/*
 * Validates single request values and returns them in the form the routes use, throwing at the
 * first violation; only the phone test reports by its result.
 */
#include "server/api/input.h"

namespace Orvanta::Server::Input {

bool IsPhone(std::string_view text) {
  if (text.size() != 11) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Digest(const std::optional<std::string>& text) {
  if (!text || text->size() != 32) ThrowBadRequest();
  std::string out = *text;
  for (char& c : out) {
    // Lowered before the test, so "AB" passes as "ab".
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) ThrowBadRequest();
  }
  return out;
}

// Returns its argument, not a copy, so the caller's string must outlive the result.
const std::string& Key(const std::string& text) {
  if (text.empty() || text.size() > 64) ThrowNotFound();
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!ok) ThrowNotFound();
  }
  return text;
}

std::string Text(const std::optional<std::string>& text, size_t maxLength, bool required) {
  // A missing optional text becomes an empty string.
  if (!text) {
    if (required) ThrowBadRequest();
    return {};
  }
  if (text->size() > maxLength || (required && text->empty())) ThrowBadRequest();
  return *text;
}

}  // namespace Orvanta::Server::Input
