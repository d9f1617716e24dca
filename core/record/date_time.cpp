/*
 * Keeps a date and time as one count of microseconds since 0001-01-01 and converts it to and from
 * calendar parts. Parse and Now both end in FromParts, which checks the ranges before it computes
 * the count, while the getters split the count again by division and remainder. Two day counts are
 * in play: the calendar helpers count from 1970-01-01, the stored value from year 1, and kEpochDay
 * shifts between them. The Add methods clamp, so the count stays within 0 and kMaxMicros, and the
 * getters rely on its never being negative.
 */
#include "core/record/date_time.h"

#include <cstdio>
#include <ctime>
#include <limits>

namespace Orvanta {
namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years run from March here, so January and February belong to the year before and a leap day
  // comes last. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 +
  // 135080 - 719468 gives 0.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year, month, day;
};

// Inverse of DaysFromCivil. Day 0 becomes 719468, which gives era 4, doe 135080, yoe 369, doy 306
// and mp 10, hence day 1, month 1, and year 1969 + 1 since January closes the March-based year.
constexpr Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

// Equals -719162, the day number of 0001-01-01 counted from 1970.
constexpr int64_t kEpochDay = DaysFromCivil(1, 1, 1);
// The last microsecond of 9999-12-31: one less than the start of year 10000.
constexpr int64_t kMaxMicros = (DaysFromCivil(10000, 1, 1) - kEpochDay) * kMicrosPerDay - 1;

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must already be 1 to 12, since it indexes the table.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// A tiny cursor over the text; every read checks the bounds.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ == text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    // Peek returns '\0' at the end, so the AtEnd test keeps that from matching a '\0' asked for by
    // the caller.
    if (Peek() != c || AtEnd()) return false;
    ++pos_;
    return true;
  }
  // Exactly `count` ASCII digits.
  bool Digits(int count, int& value) {
    // On failure the digits read so far stay consumed and `value` holds a partial number, so
    // callers give up rather than try another form.
    value = 0;
    for (int i = 0; i < count; ++i) {
      const char c = Peek();
      if (AtEnd() || c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      ++pos_;
    }
    return true;
  }
  bool IsDigit() const { return !AtEnd() && Peek() >= '0' && Peek() <= '9'; }
  void Skip() { ++pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool ParseZone(Cursor& in) {
  if (in.AtEnd()) return true;
  if (in.Take('Z') || in.Take('z')) return in.AtEnd();
  if (!in.Take('+') && !in.Take('-')) return false;
  int hours = 0;
  int minutes = 0;
  if (!in.Digits(2, hours) || hours > 23) return false;
  if (in.AtEnd()) return true;
  // The colon is optional, so "+0530" and "+05:30" both pass; "+05:" fails because two digits must
  // follow.
  in.Take(':');
  if (!in.Digits(2, minutes) || minutes > 59) return false;
  return in.AtEnd();
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute,
                                            int second, int microsecond) {
  // Year and month are tested first because DaysInMonth needs a valid month.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  if (microsecond < 0 || microsecond >= kMicrosPerSecond) return std::nullopt;
  const int64_t days = DaysFromCivil(year, month, day) - kEpochDay;
  const int64_t seconds = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  return DateTime(days * kMicrosPerDay + seconds * kMicrosPerSecond + microsecond);
}

DateTime DateTime::Max() {
  return DateTime(kMaxMicros);
}

DateTime DateTime::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm_sec can be 60 in a leap second, which FromParts would refuse, so it is held at 59.
  return FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                   static_cast<int>(now.tv_nsec / 1000))
      .value_or(DateTime());
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  Cursor in(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
  if (!in.Digits(4, year) || !in.Take('-') || !in.Digits(2, month) || !in.Take('-') ||
      !in.Digits(2, day)) {
    return std::nullopt;
  }
  if (!in.AtEnd()) {
    if (!in.Take('T') && !in.Take('t') && !in.Take(' ')) return std::nullopt;
    if (!in.Digits(2, hour) || !in.Take(':') || !in.Digits(2, minute)) return std::nullopt;
    if (in.Take(':')) {
      if (!in.Digits(2, second)) return std::nullopt;
      if (in.Take('.') || in.Take(',')) {
        if (!in.IsDigit()) return std::nullopt;
        int scale = 100'000;
        for (int digits = 0; in.IsDigit(); ++digits) {
          // Up to nine fraction digits are accepted, but `scale` reaches 0 after six, so later
          // ones are dropped, not rounded: ".5" gives 500000 and ".1234567" gives 123456.
          if (digits == 9) return std::nullopt;
          micros += (in.Peek() - '0') * scale;
          scale /= 10;
          in.Skip();
        }
      }
    }
    // Runs whether or not seconds were given, so "10:30Z" is accepted. It must use up the rest of
    // the text, which refuses trailing characters.
    if (!ParseZone(in)) return std::nullopt;
  }
  return FromParts(year, month, day, hour, minute, second, micros);
}

std::string DateTime::ToString() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(),
                Hour(), Minute(), Second());
  return buffer;
}

int DateTime::Year() const {
  return CivilFromDays(micros_ / kMicrosPerDay + kEpochDay).year;
}
int DateTime::Month() const {
  return CivilFromDays(micros_ / kMicrosPerDay + kEpochDay).month;
}
int DateTime::Day() const {
  return CivilFromDays(micros_ / kMicrosPerDay + kEpochDay).day;
}
int DateTime::Hour() const {
  // The remainder drops whole days, then the division drops everything below an hour; Minute and
  // Second work the same way one unit down.
  return static_cast<int>(micros_ % kMicrosPerDay / (3600 * kMicrosPerSecond));
}
int DateTime::Minute() const {
  return static_cast<int>(micros_ % (3600 * kMicrosPerSecond) / (60 * kMicrosPerSecond));
}
int DateTime::Second() const {
  return static_cast<int>(micros_ % (60 * kMicrosPerSecond) / kMicrosPerSecond);
}
int DateTime::Microsecond() const {
  return static_cast<int>(micros_ % kMicrosPerSecond);
}

DateTime DateTime::AddMicroseconds(int64_t microseconds) const {
  // micros_ is within [0, kMaxMicros], so clamping the step first cannot overflow.
  if (microseconds >= kMaxMicros - micros_) return Max();
  // Negating micros_ cannot overflow because it is never negative. A step that lands exactly on
  // zero returns Min() as well.
  if (microseconds <= -micros_) return Min();
  return DateTime(micros_ + microseconds);
}

DateTime DateTime::AddSeconds(int64_t seconds) const {
  // Largest count whose product with kMicrosPerSecond still fits in int64_t. It is far longer than
  // the whole calendar range, so clamping beyond it gives the same result as exact arithmetic.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / kMicrosPerSecond;
  if (seconds > kLimit) return Max();
  if (seconds < -kLimit) return Min();
  return AddMicroseconds(seconds * kMicrosPerSecond);
}

DateTime DateTime::AddMinutes(int64_t minutes) const {
  // Divides by microseconds per minute, so the multiplications here and in AddSeconds both fit.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / (60 * kMicrosPerSecond);
  if (minutes > kLimit) return Max();
  if (minutes < -kLimit) return Min();
  return AddSeconds(minutes * 60);
}

int AgeOn(DateTime birthday, DateTime today) {
  if (birthday.IsMin() || today < birthday) return 0;
  int age = today.Year() - birthday.Year();
  // Someone born on 2000-02-29 is 22 on 2023-02-28 and turns 23 on 2023-03-01.
  if (today.Month() < birthday.Month() ||
      (today.Month() == birthday.Month() && today.Day() < birthday.Day()))
    --age;
  return age;
}

}  // namespace Orvanta
