/*
 * Produces pseudo-random numbers and smooth value noise that repeat exactly for the same state or
 * seed. Both rest on Mix: Rng feeds it a steadily advancing counter, while Noise chains it over
 * the seed and the lattice coordinates, so noise needs no table and its points can be evaluated in
 * any order.
 */
#include "server/demo/noise.h"

#include <cmath>

namespace Orvanta::Server::Demo {
namespace {

uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

float Smooth(float t) {
  // Slope and curvature are zero at 0 and 1, so neighbouring noise cells join without visible
  // creases.
  return t * t * t * (t * (t * 6 - 15) + 10);
}

}  // namespace

uint64_t Rng::Next() {
  state_ += 0x9e3779b97f4a7c15ull;
  return Mix(state_);
}

float Rng::Uniform() {
  // 24 bits fit a float exactly, so the result never rounds up to 1.
  return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
}

float Rng::Uniform(float lo, float hi) {
  return lo + (hi - lo) * Uniform();
}

Vec3 Rng::UnitVector() {
  for (;;) {
    const Vec3 v(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
    const float l = Length(v);
    // Dropping points outside the unit ball keeps directions even, and dropping very short ones
    // avoids dividing by almost zero.
    if (l > 0.05f && l <= 1) return v / l;
  }
}

int Rng::Int(int lo, int hi) {
  // Both ends are included; hi must not be below lo, as hi = lo - 1 would divide by zero.
  return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
}

float Noise::Lattice(int x, int y, int z) const {
  uint64_t h = seed_;
  h = Mix(h ^ static_cast<uint64_t>(static_cast<uint32_t>(x)));
  h = Mix(h ^ (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 1));
  h = Mix(h ^ (static_cast<uint64_t>(static_cast<uint32_t>(z)) << 2));
  return static_cast<float>(h >> 40) / static_cast<float>(1ull << 23) - 1.0f;
}

float Noise::operator()(const Vec3& p) const {
  // Floor, not truncation, keeps cells even below zero: -0.5 falls in cell -1 at 0.5.
  const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  const int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
  const float tx = Smooth(p.x - fx), ty = Smooth(p.y - fy), tz = Smooth(p.z - fz);
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  const float c00 = lerp(Lattice(x, y, z), Lattice(x + 1, y, z), tx);
  const float c10 = lerp(Lattice(x, y + 1, z), Lattice(x + 1, y + 1, z), tx);
  const float c01 = lerp(Lattice(x, y, z + 1), Lattice(x + 1, y, z + 1), tx);
  const float c11 = lerp(Lattice(x, y + 1, z + 1), Lattice(x + 1, y + 1, z + 1), tx);
  return lerp(lerp(c00, c10, ty), lerp(c01, c11, ty), tz);
}

float Noise::Fbm(const Vec3& p, int octaves) const {
  float sum = 0, amplitude = 1, norm = 0;
  Vec3 q = p;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * (*this)(q);
    norm += amplitude;
    amplitude *= 0.5f;
    q = q * 2.03f + Vec3(17.1f, 5.3f, 11.7f);
  }
  // Dividing by the summed amplitudes, 1.5 for two octaves, keeps the result within -1 to 1.
  return sum / norm;
}

}  // namespace Orvanta::Server::Demo
