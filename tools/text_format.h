#pragma once
// Number texts of the tools' labels and log lines.
#include <string>

#include "engine/math.h"

namespace Orvanta::Model::Tools {

// The shortest text that reads back as the same float ("0.1", "12.5", "-3").
std::string FloatText(float value);
// At most `decimals` decimals, trailing zeros and a trailing point dropped ("0.##"):
// 12.3456 -> "12.35", 20.0 -> "20".
std::string UpToDecimals(double value, int decimals);
// "(x, y, z)" with exactly `decimals` decimals per component ("f8").
std::string FixedVector(const Engine::Vec3& v, int decimals);
inline const char* BoolText(bool v) {
  return v ? "True" : "False";
}

}  // namespace Orvanta::Model::Tools
