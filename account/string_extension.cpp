/*
 * Thin wrappers that give the account code an MD5 digest and a regular expression search.
 */
#include "account/string_extension.h"

#include <regex>

#include "core/text/hex.h"

namespace Orvanta::Utilities {

std::optional<std::string> StringExtension::MD5(const std::optional<std::string>& str) {
  if (!str) return std::nullopt;
  return Text::Md5Hex(*str);
}

bool StringExtension::Match(std::string_view str, std::string_view pattern) {
  // Compiled on every call; a malformed pattern throws std::regex_error.
  const std::regex re{std::string(pattern)};
  return std::regex_search(str.begin(), str.end(), re);
}

}  // namespace Orvanta::Utilities
