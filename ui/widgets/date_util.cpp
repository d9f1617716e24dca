/*
 * Computes an age by converting both dates to the record layer's form and passing them to AgeOn.
 */
#include "ui/widgets/date_util.h"

#include "core/record/date_time.h"

namespace Orvanta::Utilities {

int DateUtil::GetAgeWith(const QDate& birthday) {
  return GetAgeWith(birthday, QDate::currentDate());
}

int DateUtil::GetAgeWith(const QDate& birthday, const QDate& today) {
  const auto born = DateTime::FromParts(birthday.year(), birthday.month(), birthday.day());
  const auto now = DateTime::FromParts(today.year(), today.month(), today.day());
  // A date that cannot be converted gives 0, the same as an age below one year.
  if (!born || !now) return 0;
  return AgeOn(*born, *now);
}

}  // namespace Orvanta::Utilities
