#include "account/string_extension.h"

#include <openssl/evp.h>

#include <regex>
#include <stdexcept>

namespace Orvanta::Utilities {

std::optional<std::string> StringExtension::MD5(const std::optional<std::string>& str) {
  if (!str) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(str->data(), str->size(), digest, &length, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 digest is not available");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

bool StringExtension::Match(std::string_view str, std::string_view pattern) {
  const std::regex re{std::string(pattern)};
  return std::regex_search(str.begin(), str.end(), re);
}

}  // namespace Orvanta::Utilities
