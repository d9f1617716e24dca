#pragma once
#include <string_view>

namespace Orvanta::Platform {

// True for a name that stays one entry inside the directory it is joined to: not
// empty, not "." or "..", no '/' or '\\', no control characters, at most 255 bytes.
bool IsPlainName(std::string_view name);

}  // namespace Orvanta::Platform
