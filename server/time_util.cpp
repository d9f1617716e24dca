/*
 * Converts between clock instants and the machine's local calendar time through the C library's
 * time zone functions, and expresses an instant as microseconds since the epoch.
 */
#include "server/time_util.h"

#include <ctime>

namespace Orvanta::Server {

DateTime LocalDateTime(TimePoint t) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch());
  const std::time_t seconds = static_cast<std::time_t>(micros.count() / 1000000);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  const auto value = DateTime::FromParts(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                         parts.tm_hour, parts.tm_min, parts.tm_sec);
  return value.value_or(DateTime::Min());
}

TimePoint FromLocalDateTime(const DateTime& value) {
  std::tm parts{};
  // struct tm counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2.
  parts.tm_year = value.Year() - 1900;
  parts.tm_mon = value.Month() - 1;
  parts.tm_mday = value.Day();
  parts.tm_hour = value.Hour();
  parts.tm_min = value.Minute();
  parts.tm_sec = value.Second();
  // A negative value makes mktime work out from the zone's rules whether summer time applies; 0
  // would move summer times by an hour.
  parts.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&parts);
  return TimePoint(std::chrono::seconds(seconds)) + std::chrono::microseconds(value.Microsecond());
}

int64_t UnixMicros(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

}  // namespace Orvanta::Server
