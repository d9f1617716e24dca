/*
 * Judges a name by its bytes alone, without touching the file system.
 */
#include "platform/plain_name.h"

namespace Orvanta::Platform {

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name) {
    // Where char is signed, UTF-8 byte 0xC3 is -61 and would be refused as below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

}  // namespace Orvanta::Platform
