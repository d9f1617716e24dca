#pragma once
#include <QDate>

namespace Orvanta::Utilities {

class DateUtil {
 public:
  // Whole years between the birthday and today (AgeOn of core/record/date_time.h).
  static int GetAgeWith(const QDate& birthday);
  static int GetAgeWith(const QDate& birthday, const QDate& today);
};

}  // namespace Orvanta::Utilities
