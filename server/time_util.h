#pragma once
#include <cstdint>

#include "core/record/date_time.h"
#include "server/clock.h"

namespace Orvanta::Server {

// The service's local wall-clock time of `t`, as the records exchange it.
DateTime LocalDateTime(TimePoint t);
// The instant of a local wall-clock time (the inverse of LocalDateTime).
TimePoint FromLocalDateTime(const DateTime& value);
int64_t UnixMicros(TimePoint t);

}  // namespace Orvanta::Server
