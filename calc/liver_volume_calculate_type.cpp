/*
 * Keeps two fixed tables, one row per calculation type and one entry per patient figure, and
 * answers each lookup by using the enum value as the array index. Both tables are built on first
 * use and live until the program ends, so the views and references handed out stay valid.
 * TypeFromIndex is the checked way from a plain integer to a type.
 */
#include "calc/liver_volume_calculate_type.h"

namespace Orvanta::Define {
namespace {

using P = LiverParameter;

struct TypeRow {
  std::string_view displayName;
  std::string_view code;
  std::vector<LiverParameter> parameters;
  std::vector<LiverParameter> checks;
};

// Rows stand in the order of the enum values: RLVBW is 4, so its row must stay fifth. Moving a row
// without its enumerator gives a type another type's inputs.
const std::array<TypeRow, kLiverVolumeCalculateTypeCount>& Rows() {
  static const std::array<TypeRow, kLiverVolumeCalculateTypeCount> rows = {{
      {"标准肝体积计算", "SLV", {P::Height, P::Weight}, {P::Height, P::Weight}},
      {"体表面积计算", "BSA", {P::Height, P::Weight}, {P::Height, P::Weight}},
      {"残肝分数", "RLV", {P::RLV, P::TLV}, {P::RLV, P::TLV}},
      {"残肝/标准肝体积",
       "RLV/SLV",
       {P::Height, P::Weight, P::RLV},
       {P::Height, P::Weight, P::RLV}},
      {"残肝体重比", "RLV/BW", {P::RLV, P::Weight}, {P::Weight, P::RLV}},
      {"标准残肝比", "SRLV", {P::Height, P::Weight, P::RLV}, {P::Height, P::Weight, P::RLV}},
  }};
  return rows;
}

// There is no range check here, so the value must be a declared enumerator.
const TypeRow& Row(LiverVolumeCalculateType type) {
  return Rows()[static_cast<size_t>(type)];
}

}  // namespace

const LiverParameterInfo& ParameterInfo(LiverParameter parameter) {
  static const std::array<LiverParameterInfo, 4> info = {{
      {"身高", "cm", 300, "请输入身高", "请重新输入身高"},
      {"体重", "kg", 1000, "请输入体重", "请重新输入体重"},
      {"RLV", "ml", 4000, "请输入RLV", "请重新输入RLV"},
      {"TLV", "ml", 4000, "请输入TLV", "请重新输入TLV"},
  }};
  return info[static_cast<size_t>(parameter)];
}

std::string_view DisplayName(LiverVolumeCalculateType type) {
  return Row(type).displayName;
}

std::string_view TypeCode(LiverVolumeCalculateType type) {
  return Row(type).code;
}

const std::vector<LiverParameter>& CalculateTypeParameters(LiverVolumeCalculateType type) {
  return Row(type).parameters;
}

// The order can differ from the display order: RLV/BW shows RLV before weight but checks weight
// first.
const std::vector<LiverParameter>& CheckOrder(LiverVolumeCalculateType type) {
  return Row(type).checks;
}

std::optional<LiverVolumeCalculateType> TypeFromIndex(int index) {
  if (index < 0 || index >= kLiverVolumeCalculateTypeCount) return std::nullopt;
  return static_cast<LiverVolumeCalculateType>(index);
}

}  // namespace Orvanta::Define
