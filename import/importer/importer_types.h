#pragma once
#include <cstdint>

namespace Orvanta::Common {

enum class FileType : int32_t { UNKNOW = 0, STL = 1, PLY = 2 };

// What kind of object a file describes.
enum class ObjectType : int32_t {
  TRIMESH = 0,
  PUNCTURE_NEEDLE = 1,
  FIBER = 2,
  Tumor = 3,
  Face = 4,
  Prosthesis = 5,
};

// The result components that receive the file's first, second and third coordinate.
enum class AxisOrderType : int32_t {
  X_Y_Z = 0,
  X_Z_Y = 1,
  Y_X_Z = 2,
  Y_Z_X = 3,
  Z_X_Y = 4,
  Z_Y_X = 5
};

const char* ToString(FileType type);
const char* ToString(ObjectType type);

}  // namespace Orvanta::Common
