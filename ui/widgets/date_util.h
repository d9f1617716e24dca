#pragma once
#include <QDate>

namespace Orvanta::Utilities {

class DateUtil {
 public:
  // Years between the birthday and today, one less while today's month is before the
  // birth month (days are not compared).
  static int GetAgeWith(const QDate& birthday);
  static int GetAgeWith(const QDate& birthday, const QDate& today);
};

}  // namespace Orvanta::Utilities
