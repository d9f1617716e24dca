#pragma once
// Vectors compared component by component, naming the component that differs.
#include <gtest/gtest.h>

#include "engine/math.h"

namespace Orvanta::Engine::Testing {

inline void ExpectVec(const Vec3& expected, const Vec3& actual, float eps = 1e-4f) {
  EXPECT_NEAR(expected.x, actual.x, eps) << "x";
  EXPECT_NEAR(expected.y, actual.y, eps) << "y";
  EXPECT_NEAR(expected.z, actual.z, eps) << "z";
}

}  // namespace Orvanta::Engine::Testing
