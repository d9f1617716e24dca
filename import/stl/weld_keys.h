#pragma once
// What every welding path shares: facet records read in place, corner keys with their
// hash and tolerant compare, and normal sums.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "import/stl/importer.h"

namespace Orvanta::Common::Stl::Detail {

constexpr size_t kHeaderBytes = 80;
constexpr size_t kFacetBytes = 50;

inline uint32_t CoordinateHash(float c) {
  const uint32_t bits = std::bit_cast<uint32_t>(c * StlVector3::k_Resolution);
  const uint32_t magnitude = bits & 0x7FFFFFFFu;
  // Both zeros give 0, every NaN the same value.
  const uint32_t zeroed = magnitude == 0 ? 0u : bits;
  return magnitude > 0x7F800000u ? 0x7FC00000u : zeroed;
}

inline uint32_t KeyHash(const Vector3& p) {
  return 169u * CoordinateHash(p.x) + 13u * CoordinateHash(p.y) + CoordinateHash(p.z) + 59319u;
}

inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::denorm_min() * 8.0f);
}

inline bool SameKey(const Vector3& a, const Vector3& b) {
  // Equal finite values are always close; infinities and NaNs never are.
  if (a.x == b.x && a.y == b.y && a.z == b.z) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
  }
  return Approximately(a.x, b.x) && Approximately(a.y, b.y) && Approximately(a.z, b.z);
}

inline Vector3 Add(const Vector3& a, const Vector3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vector3 Normalized(const Vector3& v) {
  const float magnitude = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (magnitude > 1e-5f) return {v.x / magnitude, v.y / magnitude, v.z / magnitude};
  return {};
}

// Normalized() with the three quotients in one division of four lanes, each lane rounded
// as the scalar division is.
inline Vector3 NormalizedFast(const Vector3& v) {
  using F4 = float __attribute__((vector_size(16)));
  const float magnitude = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (magnitude > 1e-5f) {
    const F4 q = F4{v.x, v.y, v.z, 1.0f} / magnitude;
    return Vector3{q[0], q[1], q[2]};
  }
  return Vector3{};
}

inline void NormalizeAll(Vector3Array& normals) {
  for (Vector3& normal : normals) normal = NormalizedFast(normal);
}

// Facets of a binary file, read in place.
struct BinaryFacets {
  const uint8_t* first;
  size_t count;
  size_t size() const { return count; }
  Importer::Facet operator[](size_t i) const {
    Importer::Facet facet;
    static_assert(sizeof(Importer::Facet) == 48);
    std::memcpy(&facet, first + i * kFacetBytes, sizeof(facet));
    return facet;
  }
  // The normal and the corners a, b, c: twelve floats.
  const uint8_t* Record(size_t i) const { return first + i * kFacetBytes; }
};

struct FacetList {
  const std::vector<Importer::Facet>& facets;
  size_t size() const { return facets.size(); }
  const Importer::Facet& operator[](size_t i) const { return facets[i]; }
  const uint8_t* Record(size_t i) const { return reinterpret_cast<const uint8_t*>(&facets[i]); }
};

// A corner's bit patterns, compared as one 64-bit and one 32-bit word.
struct CornerKey {
  uint64_t xy;
  uint32_t z;
};

inline CornerKey LoadKey(const uint8_t* p) {
  CornerKey key;
  std::memcpy(&key.xy, p, 8);
  std::memcpy(&key.z, p + 8, 4);
  return key;
}

inline bool FiniteKey(const CornerKey& key) {
  constexpr uint32_t kExp = 0x7F800000u;
  return (static_cast<uint32_t>(key.xy) & kExp) != kExp &&
         (static_cast<uint32_t>(key.xy >> 32) & kExp) != kExp && (key.z & kExp) != kExp;
}

inline Vector3 PositionOf(const CornerKey& key) {
  return {std::bit_cast<float>(static_cast<uint32_t>(key.xy)),
          std::bit_cast<float>(static_cast<uint32_t>(key.xy >> 32)), std::bit_cast<float>(key.z)};
}

// A partition of the chunked weld from a key hash.
inline uint32_t PartitionMix(uint32_t hash) {
  // Independent of the table's bucket bits, which come from the hash's golden product.
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  hash *= 0xC2B2AE35u;
  return hash ^ (hash >> 16);
}

}  // namespace Orvanta::Common::Stl::Detail
