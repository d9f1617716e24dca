#pragma once
// Diagnostic lines go to a debug category that is off unless ORVANTA_DEBUG=1 (or a
// setting) switches it on; set-up faults go out at error level. Never pass passwords,
// digests, tokens, login bodies or SMS codes here.
#include <functional>
#include <string_view>

namespace Orvanta::Log {

enum class Level { Debug, Error };

// Where lines go. The default writes to stderr; the Qt layer routes them into its
// logging categories.
using Sink = std::function<void(Level, std::string_view)>;

void SetSink(Sink sink);
void SetDebugEnabled(bool enabled);
// Initially true only when the environment variable ORVANTA_DEBUG is "1".
bool DebugEnabled();

void Debug(std::string_view line);
void Error(std::string_view line);

}  // namespace Orvanta::Log
