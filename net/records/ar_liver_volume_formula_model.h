#pragma once
// A liver-volume formula of one user and calculation type; also a local table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/record/record.h"

namespace Orvanta::DOs {

struct ARLiverVolumeFormulaModel {
  static constexpr std::string_view TypeName = "ARLiverVolumeFormulaModel";

  std::optional<std::string> id;  // given by the service
  std::optional<std::string> userId;
  std::optional<std::string> type;  // "SLV", "BSA", "RLV", "RLV/SLV", "RLV/BW", "SRLV"
  std::optional<std::string> formula;
  int32_t isDefault = 0;  // 1: a default formula of the service

  // "id = {0}, userId = {1}, type = {2}, formula = {3}, isDefault = {4}"
  std::string ToString() const;

  template <class V>
  void visit(V& v) {
    v("id", id, Field::PrimaryKey);
    v("userId", userId);
    v("type", type);
    v("formula", formula);
    v("isDefault", isDefault);
  }
  bool operator==(const ARLiverVolumeFormulaModel&) const = default;
};

}  // namespace Orvanta::DOs
