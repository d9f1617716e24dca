#include "import/importer/coordinate_converter.h"

namespace Orvanta::Common {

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
  return "TRIMESH";
}

}  // namespace Orvanta::Common
