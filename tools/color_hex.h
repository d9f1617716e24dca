#pragma once
// "#RRGGBB" or "#RRGGBBAA" to an engine colour (opaque black for anything else).
#include <string_view>

#include "engine/math.h"

namespace Orvanta::Model::Tools {

Engine::Color ColorFromHex(std::string_view hex);

}  // namespace Orvanta::Model::Tools
