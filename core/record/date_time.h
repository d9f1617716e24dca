#pragma once
// A civil date and time without a zone (proleptic Gregorian, years 1 to 9999, to the
// microsecond), as the service and the records exchange it. The default value is the
// minimum, 0001-01-01 00:00:00, which the records read as "not given".
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Orvanta {

class DateTime {
 public:
  constexpr DateTime() = default;

  // Nullopt unless every part is in range (year 1..9999, real day of month, 24-hour
  // clock, no leap second).
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0,
                                           int minute = 0, int second = 0, int microsecond = 0);
  static constexpr DateTime Min() { return DateTime(); }
  static DateTime Max();
  // The device's local wall-clock time.
  static DateTime Now();

  // Reads "yyyy-MM-dd HH:mm:ss" and ISO 8601: "yyyy-MM-dd", optionally followed by
  // 'T' (or a space) and "HH:mm", ":ss", a fraction after '.' or ',' and a zone ("Z",
  // "+hh", "+hh:mm", "+hhmm"). The zone is checked and dropped: the value keeps the
  // wall-clock time as written. Nullopt for anything else.
  static std::optional<DateTime> Parse(std::string_view text);

  // "yyyy-MM-dd HH:mm:ss" (the fraction is not written).
  std::string ToString() const;

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Microsecond() const;
  bool IsMin() const { return micros_ == 0; }

  // Microseconds since 0001-01-01 00:00:00.
  int64_t Micros() const { return micros_; }

  // Arithmetic clamps at Min() and Max() instead of leaving the range.
  DateTime AddMicroseconds(int64_t microseconds) const;
  DateTime AddSeconds(int64_t seconds) const;
  DateTime AddMinutes(int64_t minutes) const;

  friend std::chrono::microseconds operator-(DateTime a, DateTime b) {
    return std::chrono::microseconds(a.micros_ - b.micros_);
  }
  friend constexpr auto operator<=>(DateTime, DateTime) = default;

 private:
  constexpr explicit DateTime(int64_t micros) : micros_(micros) {}
  int64_t micros_ = 0;
};

// Whole years from `birthday` to `today`: the year difference, one less while today's
// month and day come before the birthday's. 0 for an unknown (minimum) birthday and for
// one after today. The one age rule of the app and the service.
int AgeOn(DateTime birthday, DateTime today);

}  // namespace Orvanta
