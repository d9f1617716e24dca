#pragma once
// The local copy of the liver formulas (table ARLiverVolumeFormulaModel of
// "Orvanta.db"): what the service last listed, shown when it cannot be reached. A
// failure of the local database goes to the error log and never stops the panel.
#include <string>

#include "calc/formula_service.h"

namespace Orvanta::Utilities {
class Arab;
}

namespace Orvanta::LiverCalculate {

class FormulaStore {
 public:
  // `arab` null: no local copy (every query is empty).
  explicit FormulaStore(Utilities::Arab* arab) : arab_(arab) {}

  // Inserts the records, replacing rows with the same id.
  void InsertAll(const FormulaList& records);
  void UpdateAll(const FormulaList& records);
  void DeleteById(const std::string& id);
  // Condition "userId=? and type=?".
  FormulaList Query(const std::string& userId, const std::string& typeCode);

 private:
  Utilities::Arab* arab_;
};

}  // namespace Orvanta::LiverCalculate
