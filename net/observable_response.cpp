/*
 * Non-template formatting behind the envelope's ToString, shared by the instantiations for all
 * payload types.
 */
#include "net/observable_response.h"

namespace Orvanta::Define::detail {

std::string FormatResponse(int32_t code, const std::string& message, const std::string& data) {
  return "code: " + std::to_string(code) + ", message: " + message + ", data: " + data;
}

}  // namespace Orvanta::Define::detail
