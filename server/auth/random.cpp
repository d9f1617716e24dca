/*
 * Draws random texts and numbers from libsodium, and holds the digest and comparison helpers for
 * secrets. Each generator makes sure the library is initialised before its first draw.
 */
#include "server/auth/random.h"

#include <sodium.h>

#include <stdexcept>

namespace Orvanta::Server::Random {
namespace {
void Init() {
  // The static runs sodium_init once, even with several threads; a result of 1 means it was
  // already initialised and is fine.
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("libsodium initialisation failed");
}
}  // namespace

std::string Hex(size_t bytes) {
  Init();
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminating NUL, so the buffer has one extra character, dropped
  // again below.
  std::string out(bytes * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), raw.data(), raw.size());
  out.pop_back();
  sodium_memzero(raw.data(), raw.size());
  return out;
}

std::string Guid() {
  return Hex(16);
}

std::string SixDigits() {
  Init();
  const uint32_t value = randombytes_uniform(1000000);
  std::string out = std::to_string(value);
  // Pads on the left: 42 becomes "000042".
  return std::string(6 - out.size(), '0') + out;
}

int32_t PositiveInt32() {
  Init();
  // The draw is 0 to 2^31 - 2, so adding one cannot overflow.
  return static_cast<int32_t>(randombytes_uniform(0x7fffffffu)) + 1;
}

std::string UserId(size_t length) {
  Init();
  // Both alphabets leave out l and o, and the digits 0 and 1, which are easily confused.
  static constexpr char kLetters[] = "abcdefghijkmnpqrstuvwxyz";
  static constexpr char kChars[] = "abcdefghijkmnpqrstuvwxyz23456789";
  std::string out;
  out.push_back(kLetters[randombytes_uniform(sizeof kLetters - 1)]);
  while (out.size() < length) out.push_back(kChars[randombytes_uniform(sizeof kChars - 1)]);
  return out;
}

}  // namespace Orvanta::Server::Random

namespace Orvanta::Server {

std::vector<uint8_t> TokenDigest(std::string_view token) {
  std::vector<uint8_t> out(crypto_generichash_BYTES);
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return out;
}

bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace Orvanta::Server
