#pragma once
// Converts coordinates from a file's frame to the display frame.
#include <array>
#include <cstddef>
#include <cstdint>

#include "import/importer/importer_types.h"
#include "import/mesh_types.h"

namespace Orvanta::Common {

struct CoordinateConverter {
  AxisOrderType AxisOrder = AxisOrderType::X_Y_Z;
  bool NeedFlipX = false;
  bool NeedFlipY = false;
  bool NeedFlipZ = false;
  bool NeedFlipWindingOrder = false;
  float UnitRate = 1;

  // Result component (0 = x, 1 = y, 2 = z) of the file's first, second, third coordinate.
  std::array<int32_t, 3> GetAxisOrderIndex() const;

  // X_Z_Y, millimetres to metres, reversed winding: what every import uses.
  static CoordinateConverter CreateDefaultConverter();
};

// The converter unrolled for bulk use: one call per point, no table look-ups.
class PointConversion {
 public:
  PointConversion(const CoordinateConverter& converter, bool applyUnitRate)
      : index_(converter.GetAxisOrderIndex()),
        rate_(converter.UnitRate),
        applyRate_(applyUnitRate),
        flip_{converter.NeedFlipX, converter.NeedFlipY, converter.NeedFlipZ} {}

  Vector3 operator()(float a, float b, float c) const {
    float out[3];
    out[index_[0]] = a;
    out[index_[1]] = b;
    out[index_[2]] = c;
    if (applyRate_) {
      out[0] *= rate_;
      out[1] *= rate_;
      out[2] *= rate_;
    }
    for (int k = 0; k < 3; ++k) {
      if (flip_[k]) out[k] = -out[k];
    }
    return {out[0], out[1], out[2]};
  }

  // Converts n points stored as three floats each, in place.
  void InPlace(float* xyz, size_t n) const;

 private:
  std::array<int32_t, 3> index_;
  float rate_;
  bool applyRate_;
  bool flip_[3];
};

}  // namespace Orvanta::Common
