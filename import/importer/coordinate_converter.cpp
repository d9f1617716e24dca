/*
 * Moves points from a file's axis order into the display frame, scaling and flipping them on the
 * way. GetAxisOrderIndex turns the enum into a permutation, which PointConversion copies at
 * construction. InPlace then uses it to pick one compiled loop for the whole array, so the order
 * is not looked up again per point.
 */
#include "import/importer/coordinate_converter.h"

namespace Orvanta::Common {
namespace {

// One loop per axis order, so the permutation is fixed at compile time. Negation is a
// factor of -1: (v * rate) negated equals v * -rate exactly.
template <int I0, int I1, int I2>
void ConvertLoop(float* xyz, size_t n, const float scale[3]) {
  const float s0 = scale[0], s1 = scale[1], s2 = scale[2];
  for (size_t i = 0; i < n; ++i, xyz += 3) {
    // All three inputs are copied before any is overwritten, as source and destination are the
    // same floats.
    float out[3];
    out[I0] = xyz[0];
    out[I1] = xyz[1];
    out[I2] = xyz[2];
    xyz[0] = out[0] * s0;
    xyz[1] = out[1] * s1;
    xyz[2] = out[2] * s2;
  }
}

}  // namespace

void PointConversion::InPlace(float* xyz, size_t n) const {
  const float rate = applyRate_ ? rate_ : 1.0f;
  // Indexed by result component, so a flip acts on the axis after reordering, as in operator().
  const float scale[3] = {flip_[0] ? -rate : rate, flip_[1] ? -rate : rate,
                          flip_[2] ? -rate : rate};
  // Reads the permutation as a base-3 number: {0, 2, 1} gives 0 + 6 + 1 = 7.
  const int key = index_[0] * 9 + index_[1] * 3 + index_[2];
  switch (key) {
    case 0 * 9 + 1 * 3 + 2:
      return ConvertLoop<0, 1, 2>(xyz, n, scale);
    case 0 * 9 + 2 * 3 + 1:
      return ConvertLoop<0, 2, 1>(xyz, n, scale);
    case 1 * 9 + 0 * 3 + 2:
      return ConvertLoop<1, 0, 2>(xyz, n, scale);
    case 1 * 9 + 2 * 3 + 0:
      return ConvertLoop<1, 2, 0>(xyz, n, scale);
    case 2 * 9 + 0 * 3 + 1:
      return ConvertLoop<2, 0, 1>(xyz, n, scale);
    // Only {2, 1, 0}, key 21, is left, as GetAxisOrderIndex returns no other permutation.
    default:
      return ConvertLoop<2, 1, 0>(xyz, n, scale);
  }
}

std::array<int32_t, 3> CoordinateConverter::GetAxisOrderIndex() const {
  switch (AxisOrder) {
    case AxisOrderType::X_Z_Y:
      return {0, 2, 1};
    case AxisOrderType::Y_X_Z:
      return {1, 0, 2};
    case AxisOrderType::Y_Z_X:
      return {1, 2, 0};
    case AxisOrderType::Z_X_Y:
      return {2, 0, 1};
    case AxisOrderType::Z_Y_X:
      return {2, 1, 0};
    case AxisOrderType::X_Y_Z:
    default:
      return {0, 1, 2};
  }
}

// With these settings the file point (1000, 2000, 3000) becomes (1, 3, 2).
CoordinateConverter CoordinateConverter::CreateDefaultConverter() {
  CoordinateConverter converter;
  converter.AxisOrder = AxisOrderType::X_Z_Y;
  converter.UnitRate = 0.001f;
  converter.NeedFlipWindingOrder = true;
  return converter;
}

const char* ToString(FileType type) {
  switch (type) {
    case FileType::STL:
      return "STL";
    case FileType::PLY:
      return "PLY";
    default:
      return "UNKNOW";
  }
}

const char* ToString(ObjectType type) {
  switch (type) {
    case ObjectType::TRIMESH:
      return "TRIMESH";
    case ObjectType::PUNCTURE_NEEDLE:
      return "PUNCTURE_NEEDLE";
    case ObjectType::FIBER:
      return "FIBER";
    case ObjectType::Tumor:
      return "Tumor";
    case ObjectType::Face:
      return "Face";
    case ObjectType::Prosthesis:
      return "Prosthesis";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "TRIMESH";
}

}  // namespace Orvanta::Common
