#pragma once
// Deterministic randomness for the demo: the same seed gives the same studies on every
// machine (no library distributions, whose output is implementation-defined).
#include <cstdint>

#include "server/demo/vec3.h"

namespace Orvanta::Server::Demo {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  float Uniform();                    // [0, 1)
  float Uniform(float lo, float hi);  // [lo, hi)
  Vec3 UnitVector();
  int Int(int lo, int hi);  // [lo, hi]

 private:
  uint64_t state_;
};

// Smooth value noise in about [-1, 1] with lattice spacing 1.
class Noise {
 public:
  explicit Noise(uint64_t seed) : seed_(seed) {}
  float operator()(const Vec3& p) const;
  // Sum of `octaves` layers, each of half the amplitude and twice the frequency.
  float Fbm(const Vec3& p, int octaves) const;

 private:
  float Lattice(int x, int y, int z) const;
  uint64_t seed_;
};

}  // namespace Orvanta::Server::Demo
