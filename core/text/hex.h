#pragma once
// Bytes as hexadecimal text, and the message digests the service contract writes that way.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Orvanta::Text {

// Two lower-case hex digits per byte, in order.
std::string Hex(std::span<const uint8_t> bytes);
std::string Hex(std::string_view bytes);

// MD5 and SHA-256 of the bytes as lower-case hex digits (32 and 64 of them). Throw
// std::runtime_error when the crypto library offers no such digest.
std::string Md5Hex(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace Orvanta::Text
