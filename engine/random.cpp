#include "engine/random.h"

namespace Orvanta::Engine {

float Random::Value() {
  // 24 random bits onto [0, 1] inclusive: every float step of 1/(2^24 - 1) is reachable.
  uint32_t bits = static_cast<uint32_t>(engine_()) >> 8;
  return static_cast<float>(static_cast<double>(bits) / double((1u << 24) - 1));
}

float Random::Range(float min, float max) {
  return min + (max - min) * Value();
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection keeps every value equally likely.
  uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
  uint64_t x;
  do {
    x = static_cast<uint32_t>(engine_());
  } while (x >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(x % span));
}

Random& Random::Shared() {
  static Random shared;
  return shared;
}

}  // namespace Orvanta::Engine
