#include "import/stl/importer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "import/ascii_number.h"
#include "import/import_error.h"
#include "import/large_array.h"

namespace Orvanta::Common::Stl {
namespace {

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

// Open-addressing map from a position key to an id; the keys themselves live in the
// caller's array, the slots hold the key's hash and id + 1 (0 = empty).
class PositionTable {
 public:
  explicit PositionTable(size_t expected) { Reset(expected); }

  void Reset(size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.clear();
    ReserveLarge(slots_, capacity);  // probed at random: huge pages spare TLB misses
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64 - static_cast<int>(std::countr_zero(capacity));
    size_ = 0;
  }

  // Starts loading the slot a later lookup of `hash` will probe first.
  void Prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[Bucket(hash)]); }
  // Room for `more` insertions without growing (so prefetched slots stay valid).
  bool HasRoom(size_t more) const { return (size_ + more) * 2 <= slots_.size(); }

  // Id of the key equal to `key`, or newId after inserting it (`inserted` tells which).
  template <class KeyAt>
  uint32_t FindOrInsert(const Vector3& key, uint32_t hash, uint32_t newId, const KeyAt& keyAt,
                        bool& inserted) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Bucket(hash);
    for (;;) {
      Slot& slot = slots_[i];
      if (slot.idPlusOne == 0) {
        slot = Slot{hash, newId + 1};
        ++size_;
        inserted = true;
        return newId;
      }
      if (slot.hash == hash && SameKey(keyAt(slot.idPlusOne - 1), key)) {
        inserted = false;
        return slot.idPlusOne - 1;
      }
      i = (i + 1) & mask_;
    }
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t idPlusOne = 0;
  };

  size_t Bucket(uint32_t hash) const {
    return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>();
    ReserveLarge(slots_, old.size() * 2);
    slots_.assign(old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    shift_ -= 1;
    for (const Slot& slot : old) {
      if (slot.idPlusOne == 0) continue;
      size_t i = Bucket(slot.hash);
      while (slots_[i].idPlusOne != 0) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 60;
  size_t size_ = 0;
};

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
};

struct FacetList {
  const std::vector<Importer::Facet>& facets;
  size_t size() const { return facets.size(); }
  const Importer::Facet& operator[](size_t i) const { return facets[i]; }
};

// Welding without a mesh split: one pass, normals summed in place.
template <class Facets>
STLResult SmoothSingle(const Facets& facets) {
  const size_t count = facets.size();
  STLResult mesh;
  // A closed surface has about half as many vertices as facets.
  const size_t expected = std::min(count / 2 + count / 16 + 16, 3 * count);
  ReserveLarge(mesh.vertices, expected);
  ReserveLarge(mesh.normals, expected);
  mesh.triangles = MakeLarge<int32_t>(3 * count);
  PositionTable table(expected);
  const auto keyAt = [&mesh](uint32_t id) -> const Vector3& { return mesh.vertices[id]; };
  int32_t* tri = mesh.triangles.data();
  // Slots are probed at random: load those of a facet a few facets ahead meanwhile,
  // keeping the hashes for when that facet's turn comes.
  constexpr size_t kAhead = 16;
  uint32_t hashes[kAhead][3];
  const bool prefetch = count > kAhead;
  for (size_t f = 0; f < std::min(count, kAhead); ++f) {
    const Importer::Facet facet = facets[f];
    hashes[f][0] = KeyHash(facet.a);
    hashes[f][1] = KeyHash(facet.b);
    hashes[f][2] = KeyHash(facet.c);
  }
  for (size_t f = 0; f < count; ++f) {
    const Importer::Facet facet = facets[f];
    uint32_t* h = hashes[f % kAhead];
    const uint32_t own[3] = {h[0], h[1], h[2]};
    if (prefetch && f + kAhead < count) {
      const Importer::Facet ahead = facets[f + kAhead];
      h[0] = KeyHash(ahead.a);
      h[1] = KeyHash(ahead.b);
      h[2] = KeyHash(ahead.c);
      if (table.HasRoom(3 * kAhead)) {
        table.Prefetch(h[0]);
        table.Prefetch(h[1]);
        table.Prefetch(h[2]);
      }
    }
    const Vector3* corners[3] = {&facet.a, &facet.b, &facet.c};
    for (int k = 0; k < 3; ++k) {
      const Vector3* corner = corners[k];
      bool inserted;
      const uint32_t id = table.FindOrInsert(
          *corner, own[k], static_cast<uint32_t>(mesh.vertices.size()), keyAt, inserted);
      if (inserted) {
        mesh.vertices.push_back(*corner);
        mesh.normals.push_back(facet.normal);
      } else {
        mesh.normals[id] = Add(mesh.normals[id], facet.normal);
      }
      *tri++ = static_cast<int32_t>(id);
    }
  }
  for (Vector3& normal : mesh.normals) normal = Normalized(normal);
  return mesh;
}

// The general form: normals summed over the whole file, meshes closed at the limit.
template <class Facets>
std::vector<STLResult> SmoothSplit(const Facets& facets, size_t limit) {
  const size_t count = facets.size();
  std::vector<Vector3> keys, sums;
  PositionTable sumTable(std::min<size_t>(count, 1 << 20));
  const auto sumKeyAt = [&keys](uint32_t id) -> const Vector3& { return keys[id]; };
  std::vector<uint32_t> cornerSum(3 * count);
  for (size_t f = 0; f < count; ++f) {
    const Importer::Facet facet = facets[f];
    const Vector3* corners[3] = {&facet.a, &facet.b, &facet.c};
    for (int k = 0; k < 3; ++k) {
      bool inserted;
      const uint32_t id =
          sumTable.FindOrInsert(*corners[k], KeyHash(*corners[k]),
                                static_cast<uint32_t>(keys.size()), sumKeyAt, inserted);
      if (inserted) {
        keys.push_back(*corners[k]);
        sums.push_back(facet.normal);
      } else {
        sums[id] = Add(sums[id], facet.normal);
      }
      cornerSum[3 * f + static_cast<size_t>(k)] = id;
    }
  }

  std::vector<STLResult> meshes;
  STLResult mesh;
  PositionTable table(std::min<size_t>(limit, 1 << 16));
  const auto keyAt = [&mesh](uint32_t id) -> const Vector3& { return mesh.vertices[id]; };
  for (size_t f = 0; f < count; ++f) {
    if (mesh.vertices.size() + 3 > limit) {
      meshes.push_back(std::move(mesh));
      mesh = STLResult();
      table.Reset(std::min<size_t>(limit, 1 << 16));
    }
    const Importer::Facet facet = facets[f];
    const Vector3* corners[3] = {&facet.a, &facet.b, &facet.c};
    for (int k = 0; k < 3; ++k) {
      bool inserted;
      const uint32_t id =
          table.FindOrInsert(*corners[k], KeyHash(*corners[k]),
                             static_cast<uint32_t>(mesh.vertices.size()), keyAt, inserted);
      if (inserted) {
        mesh.vertices.push_back(*corners[k]);
        mesh.normals.push_back(Normalized(sums[cornerSum[3 * f + static_cast<size_t>(k)]]));
      }
      mesh.triangles.push_back(static_cast<int32_t>(id));
    }
  }
  if (!mesh.vertices.empty()) meshes.push_back(std::move(mesh));
  return meshes;
}

template <class Facets>
std::vector<STLResult> Hard(const Facets& facets, size_t perMesh) {
  std::vector<STLResult> meshes;
  for (size_t first = 0; first < facets.size(); first += perMesh) {
    const size_t n = std::min(perMesh, facets.size() - first);
    STLResult mesh;
    mesh.vertices.reserve(3 * n);
    mesh.normals.reserve(3 * n);
    mesh.triangles.reserve(3 * n);
    for (size_t f = first; f < first + n; ++f) {
      const Importer::Facet facet = facets[f];
      for (const Vector3& corner : {facet.a, facet.b, facet.c}) {
        mesh.triangles.push_back(static_cast<int32_t>(mesh.vertices.size()));
        mesh.vertices.push_back(corner);
        mesh.normals.push_back(facet.normal);
      }
    }
    meshes.push_back(std::move(mesh));
  }
  return meshes;
}

template <class Facets>
std::vector<STLResult> Build(const Facets& facets, bool smooth, IndexFormat indexFormat) {
  if (!smooth) {
    return Hard(facets, static_cast<size_t>(indexFormat == IndexFormat::UInt32
                                                ? Importer::MaxFacetsPerMesh32
                                                : Importer::MaxFacetsPerMesh16));
  }
  const size_t limit = indexFormat == IndexFormat::UInt32 ? 2147483646u : 65535u;
  if (facets.size() == 0) return {};
  if (3 * facets.size() <= limit) return {SmoothSingle(facets)};
  return SmoothSplit(facets, limit);
}

// --- ASCII ---------------------------------------------------------------------------------

inline bool IsWhite(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// The text with every occurrence of `word` removed; `scratch` holds the result if needed.
std::string_view RemoveAll(std::string_view text, std::string_view word, std::string& scratch) {
  size_t at = text.find(word);
  if (at == std::string_view::npos) return text;
  scratch.clear();
  size_t from = 0;
  while (at != std::string_view::npos) {
    scratch.append(text.substr(from, at - from));
    from = at + word.size();
    at = text.find(word, from);
  }
  scratch.append(text.substr(from));
  return scratch;
}

Vector3 ParseThree(std::string_view text) {
  float values[3] = {0, 0, 0};
  int found = 0;
  size_t i = 0;
  while (found < 3) {
    while (i < text.size() && IsWhite(text[i])) ++i;
    if (i == text.size()) break;
    const size_t start = i;
    while (i < text.size() && !IsWhite(text[i])) ++i;
    float value = 0;
    if (!AsciiNumber::ParseWhole(text.data() + start, text.data() + i, value)) value = 0;
    values[found++] = value;
  }
  if (found < 3) {
    throw IndexError("stl coordinate line has fewer than three numbers: '" +
                     std::string(text.substr(0, 60)) + "'");
  }
  return {values[0], values[1], values[2]};
}

}  // namespace

uint32_t StlVector3::GetHashCode() const {
  return KeyHash(Vector3{x, y, z});
}

bool operator==(const StlVector3& a, const StlVector3& b) {
  return SameKey(Vector3{a.x, a.y, a.z}, Vector3{b.x, b.y, b.z});
}

bool Importer::IsBinary(const MemoryStream& stream) {
  const std::span<const uint8_t> bytes = stream.Rest();
  if (bytes.size() < 130) return false;
  for (size_t i = 0; i < kHeaderBytes; ++i) {
    if (bytes[i] == 0) return true;
  }
  return std::memcmp(bytes.data(), "solid", 5) != 0;
}

std::vector<Importer::Facet> Importer::ReadAsciiFacets(const MemoryStream& stream) {
  const std::span<const uint8_t> bytes = stream.Rest();
  const char* p = reinterpret_cast<const char*>(bytes.data());
  const char* const end = p + bytes.size();
  if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  std::vector<Facet> facets;
  Vector3 normal, corner[3];
  int counter = 0;
  std::string scratch;
  while (p < end) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
    const std::string_view line = Trim(std::string_view(p, static_cast<size_t>(lineEnd - p)));
    p = lineEnd;
    if (p < end) {
      if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
      ++p;
    }
    if (line.starts_with("solid")) {
      continue;
    } else if (line.starts_with("facet")) {
      normal = ParseThree(RemoveAll(line, "facet normal ", scratch));
    } else if (line.starts_with("outer")) {
      counter = 0;
    } else if (line.starts_with("vertex")) {
      const Vector3 v = ParseThree(RemoveAll(line, "vertex ", scratch));
      if (counter < 3) corner[counter] = v;
      ++counter;
      if (counter > 3) counter = 3;
    } else if (line.starts_with("endloop")) {
      continue;
    } else if (line.starts_with("endfacet")) {
      facets.push_back(Facet{normal, corner[0], corner[1], corner[2]});
    } else if (line.starts_with("endsolid")) {
      break;
    }
  }
  return facets;
}

std::vector<STLResult> Importer::Import(MemoryStream& stream, bool smooth,
                                        IndexFormat indexFormat) {
  if (IsBinary(stream)) {
    const std::span<const uint8_t> bytes = stream.Rest();
    uint32_t count;
    std::memcpy(&count, bytes.data() + kHeaderBytes, 4);
    // The facet count must fit in the bytes that follow before anything is allocated.
    if (static_cast<uint64_t>(count) * kFacetBytes > bytes.size() - kHeaderBytes - 4) {
      throw TruncatedDataError("The stl file is error");
    }
    return Build(BinaryFacets{bytes.data() + kHeaderBytes + 4, count}, smooth, indexFormat);
  }
  const std::vector<Facet> facets = ReadAsciiFacets(stream);
  return Build(FacetList{facets}, smooth, indexFormat);
}

}  // namespace Orvanta::Common::Stl
