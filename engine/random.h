#pragma once
// Seeded pseudo-random numbers; the same seed gives the same sequence on every platform.
#include <cstdint>
#include <random>

namespace Orvanta::Engine {

class Random {
 public:
  explicit Random(uint32_t seed = 5489u) : engine_(seed) {}

  void Seed(uint32_t seed) { engine_.seed(seed); }
  // Uniform in [0, 1], both ends included.
  float Value();
  // Uniform in [min, max] (either order).
  float Range(float min, float max);
  // Uniform integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);

  // The engine's shared generator (seeded with 5489 until InitState).
  static Random& Shared();
  static void InitState(uint32_t seed) { Shared().Seed(seed); }

 private:
  std::mt19937 engine_;
};

}  // namespace Orvanta::Engine
