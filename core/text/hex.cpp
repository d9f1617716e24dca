/*
 * Turns bytes into hex text and builds the digest functions on top of it: each passes its
 * algorithm to DigestHex, which hashes in one call and prints the result through Hex.
 */
#include "core/text/hex.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Orvanta::Text {
namespace {

std::string DigestHex(const EVP_MD* kind, const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (kind == nullptr || EVP_Digest(data, size, digest, &length, kind, nullptr) != 1)
    throw std::runtime_error("message digest unavailable");
  // Only the first length bytes were written; the buffer is sized for the largest digest.
  return Hex(std::span<const uint8_t>(digest, length));
}

}  // namespace

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(bytes.size() * 2, '0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // High nibble first: 0x9a gives '9' and then 'a'.
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0f];
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  // Viewed as unsigned, since a negative char would shift to a negative index into kDigits.
  return Hex(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Md5Hex(std::string_view bytes) {
  return DigestHex(EVP_md5(), bytes.data(), bytes.size());
}

std::string Sha256Hex(std::string_view bytes) {
  return DigestHex(EVP_sha256(), bytes.data(), bytes.size());
}

std::string Sha256Hex(std::span<const uint8_t> bytes) {
  return DigestHex(EVP_sha256(), bytes.data(), bytes.size());
}

}  // namespace Orvanta::Text
