/*
 * Checks DateTime from the outside: which texts Parse takes, how values print, whether calendar
 * fields and day steps agree over the whole range, and how arithmetic clamps at its ends. Accepted
 * texts, rejected texts and ages sit in tables run by one loop, with the input added to the
 * failure message. Other tests build their values with FromParts, so a break there shows up in
 * several tests at once.
 */
#include "core/record/date_time.h"

#include <ctime>

#include <gtest/gtest.h>

namespace Orvanta {
namespace {

// Expected wall-clock fields of one accepted text. The last one is a count of microseconds, not
// the digits as written: ",5" must give 500000.
struct Parts {
  int y, mo, d, h, mi, s, us;
};

// Fraction digits past the sixth are cut, not rounded: ".1234567" gives 123456 and ".000000001"
// gives 0. Missing seconds, or a missing time, read as zero.
TEST(DateTimeParse, AcceptedForms) {
  struct Case {
    const char* text;
    Parts want;
  };
  const Case cases[] = {
      {"2023-05-01 10:20:30", {2023, 5, 1, 10, 20, 30, 0}},
      {"2023-05-01T10:20:30", {2023, 5, 1, 10, 20, 30, 0}},
      {"2023-05-01t10:20:30z", {2023, 5, 1, 10, 20, 30, 0}},
      {"2023-05-01T10:20:30.1234567Z", {2023, 5, 1, 10, 20, 30, 123456}},
      {"2023-05-01T10:20:30,5", {2023, 5, 1, 10, 20, 30, 500000}},
      {"2023-05-01T10:20:30.000000001", {2023, 5, 1, 10, 20, 30, 0}},
      // The zone is checked but the wall-clock time is kept as written.
      {"2023-05-01T10:20:30+08:00", {2023, 5, 1, 10, 20, 30, 0}},
      {"2023-05-01T23:20:30-0530", {2023, 5, 1, 23, 20, 30, 0}},
      {"2023-05-01T10:20:30+08", {2023, 5, 1, 10, 20, 30, 0}},
      {"2023-05-01T10:20", {2023, 5, 1, 10, 20, 0, 0}},
      {"2023-05-01T10:20Z", {2023, 5, 1, 10, 20, 0, 0}},
      {"2023-05-01", {2023, 5, 1, 0, 0, 0, 0}},
      {"0001-01-01 00:00:00", {1, 1, 1, 0, 0, 0, 0}},
      {"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59, 0}},
      {"2000-02-29 12:00:00", {2000, 2, 29, 12, 0, 0, 0}},
      {"2024-02-29 00:00:00", {2024, 2, 29, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto t = DateTime::Parse(c.text);
    // Guards the dereferences below. ASSERT leaves the whole test, so the first text that fails to
    // parse hides the rows after it.
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->Year(), c.want.y);
    EXPECT_EQ(t->Month(), c.want.mo);
    EXPECT_EQ(t->Day(), c.want.d);
    EXPECT_EQ(t->Hour(), c.want.h);
    EXPECT_EQ(t->Minute(), c.want.mi);
    EXPECT_EQ(t->Second(), c.want.s);
    EXPECT_EQ(t->Microsecond(), c.want.us);
  }
}

// The near misses mark the limits: 1900 is no leap year though 2000 is, ten fraction digits are
// refused though nine pass, second 60 is refused, and a zone needs a time before it. Blanks at
// either end are not trimmed.
TEST(DateTimeParse, RejectedTexts) {
  const char* bad[] = {
      "",
      "2023-13-01 00:00:00",
      "2023-00-10 00:00:00",
      "2023-04-31 00:00:00",
      "2023-02-29 00:00:00",
      "1900-02-29 00:00:00",
      "2023-05-00",
      "0000-01-01 00:00:00",
      "10000-01-01 00:00:00",
      "2023-5-1 00:00:00",
      "2023/05/01 00:00:00",
      "2023-05-01 24:00:00",
      "2023-05-01 10:60:00",
      "2023-05-01 10:20:60",
      "2023-05-01 10:20:3",
      "2023-05-01 10",
      "2023-05-01 10:20:30 ",
      " 2023-05-01 10:20:30",
      "2023-05-01 10:20:30.",
      "2023-05-01T10:20:30.1234567891",
      "2023-05-01T10:20:30+25:00",
      "2023-05-01T10:20:30+08:61",
      "2023-05-01T10:20:30+8",
      "2023-05-01T10:20:30Z+01:00",
      "2023-05-01Z",
      "2023-05-01T",
      "yesterday",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(DateTime::Parse(text).has_value());
  }
}

// ToString drops the fraction without rounding, so 8:07.654321 prints as 08:07, and it pads the
// year to four digits.
TEST(DateTime, WrittenAsDateAndTime) {
  EXPECT_EQ(DateTime().ToString(), "0001-01-01 00:00:00");
  EXPECT_EQ(DateTime::Max().ToString(), "9999-12-31 23:59:59");
  EXPECT_EQ(DateTime::FromParts(2023, 5, 1, 9, 8, 7, 654321)->ToString(), "2023-05-01 09:08:07");
  EXPECT_EQ(DateTime::Parse("2023-05-01T10:20:30.5Z")->ToString(), "2023-05-01 10:20:30");
}

TEST(DateTime, EveryDayConvertsBothWays) {
  // Walks all days of years 1..9999 and checks the civil fields against a counter.
  int y = 1, m = 1, d = 1;
  auto daysIn = [](int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // `&&` binds tighter than `?:`, so this reads (month == 2 && leap) ? 29 : table value.
    return month == 2 && leap ? 29 : kDays[month - 1];
  };
  // `t` moves only by AddMinutes while `made` is rebuilt from the counter each day, so the two
  // ways of reaching a date check each other. Mismatches are counted, not asserted, to keep a
  // broken conversion from printing millions of messages.
  auto t = DateTime::Min();
  int64_t failures = 0;
  while (y <= 9999) {
    const auto made = DateTime::FromParts(y, m, d);
    if (!made || *made != t || t.Year() != y || t.Month() != m || t.Day() != d) ++failures;
    // After 9999-12-31 this step clamps to Max, but y is then 10000 and the loop ends before
    // comparing it.
    t = t.AddMinutes(24 * 60);
    if (++d > daysIn(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(DateTime, ArithmeticAndOrder) {
  const auto t = *DateTime::FromParts(2023, 12, 31, 23, 30);
  EXPECT_EQ(t.AddMinutes(45).ToString(), "2024-01-01 00:15:00");
  // Going back 365 days lands on the same date a year earlier because 2023 is not a leap year.
  EXPECT_EQ(t.AddMinutes(-24 * 60 * 365).ToString(), "2022-12-31 23:30:00");
  EXPECT_EQ(t.AddSeconds(1).ToString(), "2023-12-31 23:30:01");
  EXPECT_EQ(t.AddMinutes(60) - t, std::chrono::hours(1));
  EXPECT_LT(t, t.AddMicroseconds(1));
  EXPECT_EQ(t.AddMicroseconds(1).Microsecond(), 1);
  // Out-of-range steps clamp rather than wrap.
  EXPECT_EQ(t.AddMinutes(std::numeric_limits<int64_t>::max()), DateTime::Max());
  // Extreme counts overflow 64 bits once turned into microseconds, so the clamp has to come before
  // the multiplication. The next case, about 4083 years back, would fit and tests the range check
  // alone.
  EXPECT_EQ(t.AddMinutes(std::numeric_limits<int64_t>::min()), DateTime::Min());
  EXPECT_EQ(t.AddMinutes(-2147483647), DateTime::Min());
  EXPECT_EQ(t.AddSeconds(std::numeric_limits<int64_t>::min()), DateTime::Min());
  EXPECT_EQ(DateTime::Max().AddMicroseconds(1), DateTime::Max());
  EXPECT_EQ(DateTime::Min().AddMicroseconds(-1), DateTime::Min());
}

TEST(DateTime, NowIsLocalWallClock) {
  const std::time_t before = std::time(nullptr);
  const auto now = DateTime::Now();
  std::tm local{};
  localtime_r(&before, &local);
  const auto expected = *DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                             local.tm_hour, local.tm_min, local.tm_sec);
  // `before` was taken first and holds whole seconds, so `now` cannot be earlier while the clock
  // runs forward.
  EXPECT_GE(now, expected);
  EXPECT_LT(now - expected, std::chrono::seconds(5));
}

}  // namespace
}  // namespace Orvanta

namespace Orvanta {

// Someone born on 29 February turns a year older on 1 March in a common year: 22 on 2023-02-28, 23
// the day after. A birthday of Min counts as age 0 instead of 2023, and one after `today` gives 0
// instead of a negative age.
TEST(DateTime, AgeCountsWholeYears) {
  const auto at = [](int y, int m, int d) { return DateTime::FromParts(y, m, d).value(); };
  struct Case {
    DateTime birthday, today;
    int age;
  } cases[] = {
      {at(1980, 12, 5), at(2024, 11, 30), 43},  // a December birthday in November
      {at(1980, 12, 5), at(2024, 12, 5), 44},
      {at(1980, 6, 20), at(2024, 6, 10), 43},  // the birth month, before the day
      {at(1980, 6, 20), at(2024, 6, 20), 44},
      {at(2000, 2, 29), at(2023, 2, 28), 22},
      {at(2000, 2, 29), at(2023, 3, 1), 23},
      {DateTime::Min(), at(2024, 1, 1), 0},
      {at(2030, 1, 1), at(2024, 1, 1), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AgeOn(c.birthday, c.today), c.age)
        << c.birthday.ToString() << " " << c.today.ToString();
}

}  // namespace Orvanta
