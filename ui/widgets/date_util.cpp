#include "ui/widgets/date_util.h"

namespace Orvanta::Utilities {

int DateUtil::GetAgeWith(const QDate& birthday) {
  return GetAgeWith(birthday, QDate::currentDate());
}

int DateUtil::GetAgeWith(const QDate& birthday, const QDate& today) {
  int age = today.year() - birthday.year();
  if (today.month() < birthday.month()) --age;
  return age;
}

}  // namespace Orvanta::Utilities
