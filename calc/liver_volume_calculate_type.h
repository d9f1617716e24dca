#pragma once
// The six calculation types of the liver calculator with their tables: display name,
// the type code the service files formulas under, and the patient figures each needs.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Orvanta::Define {

enum class LiverVolumeCalculateType : int32_t {
  SLV = 0,
  BSA = 1,
  RLV = 2,
  RLVSLV = 3,
  RLVBW = 4,
  SRLV = 5,
};

inline constexpr int kLiverVolumeCalculateTypeCount = 6;

// The patient figures, by the names the panel shows ("身高", "体重", "RLV", "TLV").
enum class LiverParameter : int32_t { Height = 0, Weight = 1, RLV = 2, TLV = 3 };

struct LiverParameterInfo {
  std::string_view name;  // label and key of ParametersDic
  std::string_view unit;  // unit label beside the input
  double upperBound;
  std::string_view emptyMessage;
  std::string_view invalidMessage;
};

const LiverParameterInfo& ParameterInfo(LiverParameter parameter);

// typeList: "标准肝体积计算", "体表面积计算", ...
std::string_view DisplayName(LiverVolumeCalculateType type);
// calculateTypeDic: "SLV", "BSA", "RLV", "RLV/SLV", "RLV/BW", "SRLV".
std::string_view TypeCode(LiverVolumeCalculateType type);
// CalculateTypeParameters: the inputs in display order.
const std::vector<LiverParameter>& CalculateTypeParameters(LiverVolumeCalculateType type);
// The parameter checks in the order they run (the formula check follows them).
const std::vector<LiverParameter>& CheckOrder(LiverVolumeCalculateType type);

// The type of an index 0 to 5; nullopt otherwise.
std::optional<LiverVolumeCalculateType> TypeFromIndex(int index);

}  // namespace Orvanta::Define
