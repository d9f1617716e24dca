#pragma once
// Unpredictable values from libsodium's CSPRNG.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta::Server::Random {

// `bytes` random bytes as lowercase hex (2 × bytes digits).
std::string Hex(size_t bytes);
// A random GUID as 32 lowercase hex digits without hyphens.
std::string Guid();
// Six decimal digits, uniform, leading zeros kept.
std::string SixDigits();
// Uniform in [1, 2^31 - 1].
int32_t PositiveInt32();
// A short user id: a lowercase letter followed by `length - 1` letters or digits.
std::string UserId(size_t length = 10);

}  // namespace Orvanta::Server::Random

namespace Orvanta::Server {

// Keyed-free 32-byte BLAKE2b digest of a token, as stored instead of the token.
std::vector<uint8_t> TokenDigest(std::string_view token);
// Constant-time comparison of two texts of equal length.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace Orvanta::Server
