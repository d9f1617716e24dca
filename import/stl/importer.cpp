#include "import/stl/importer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/parallel/parallel.h"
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

void NormalizeAll(std::vector<Vector3>& normals) {
  for (Vector3& normal : normals) normal = NormalizedFast(normal);
}

// Open-addressing map from a position key to an id. Each slot holds the key's bit
// patterns with the id + 1 (0 = empty), so a probe is one memory access. A slot matches
// when its hash and the tolerant compare both agree; bit-identical finite keys always do.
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
    looseMatches_ = 0;
    ++generation_;
  }
  // Matches since Reset() of keys that are not numerically equal (equal only within the
  // tolerance): with none, matching is plain equality, which does not depend on order.
  size_t LooseMatches() const { return looseMatches_; }

  // Starts loading the slot a later lookup of `hash` will probe first.
  void Prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[Bucket(hash)]); }
  // Room for `more` insertions without growing (so prefetched slots stay valid).
  bool HasRoom(size_t more) const { return (size_ + more) * 2 <= slots_.size(); }
  // Changes whenever slots move (growth, reset): ids looked up before stay right only
  // while it holds.
  uint32_t Generation() const { return generation_; }
  size_t Bytes() const { return slots_.size() * sizeof(Slot); }

  // Id of the key equal to `key`, or newId after inserting it (`inserted` tells which).
  [[gnu::always_inline]] uint32_t FindOrInsert(const Vector3& key, uint32_t hash, uint32_t newId,
                                               bool& inserted) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const Slot probe = MakeSlot(key, newId);
    size_t i = Bucket(hash);
    for (;;) {
      Slot& slot = slots_[i];
      if (slot.idPlusOne == 0) {
        slot = probe;
        ++size_;
        inserted = true;
        return newId;
      }
      if (slot.x == probe.x && slot.y == probe.y && slot.z == probe.z) {
        // Same bits: same hash, and equal exactly when finite (else never).
        if (Finite(probe)) {
          inserted = false;
          return slot.idPlusOne - 1;
        }
      } else {
        const Vector3 other = KeyOf(slot);
        if (KeyHash(other) == hash && SameKey(other, key)) {
          looseMatches_ += !(other.x == key.x && other.y == key.y && other.z == key.z);
          inserted = false;
          return slot.idPlusOne - 1;
        }
      }
      i = (i + 1) & mask_;
    }
  }

 private:
  struct Slot {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t idPlusOne = 0;
  };

  static Slot MakeSlot(const Vector3& key, uint32_t id) {
    return Slot{std::bit_cast<uint32_t>(key.x), std::bit_cast<uint32_t>(key.y),
                std::bit_cast<uint32_t>(key.z), id + 1};
  }
  static Vector3 KeyOf(const Slot& slot) {
    return {std::bit_cast<float>(slot.x), std::bit_cast<float>(slot.y),
            std::bit_cast<float>(slot.z)};
  }
  static bool Finite(const Slot& slot) {
    constexpr uint32_t kExp = 0x7F800000u;
    return (slot.x & kExp) != kExp && (slot.y & kExp) != kExp && (slot.z & kExp) != kExp;
  }

  size_t Bucket(uint32_t hash) const {
    return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> shift_);
  }

 public:
  // Doubles the slots; every slot moves. Slots are moved run by run from the start of
  // each run, so keys of one hash keep their insertion order in the probe sequence:
  // a lookup then finds the earliest matching key whatever the table's history.
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>();
    ReserveLarge(slots_, old.size() * 2);
    slots_.assign(old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    shift_ -= 1;
    ++generation_;
    const size_t oldMask = old.size() - 1;
    size_t empty = 0;
    while (old[empty].idPlusOne != 0) ++empty;  // at most half the slots are taken
    for (size_t n = 1; n <= old.size(); ++n) {
      const Slot& slot = old[(empty + n) & oldMask];
      if (slot.idPlusOne == 0) continue;
      size_t i = Bucket(KeyHash(KeyOf(slot)));
      while (slots_[i].idPlusOne != 0) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

 private:
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 60;
  size_t size_ = 0;
  size_t looseMatches_ = 0;
  uint32_t generation_ = 0;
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

// Ids of recently seen corners, direct-mapped by a cheap mix of their bits. Only finite
// keys are kept: a bit-identical finite key is one the table maps to the same id for as
// long as no slot has moved, and slots move only when the table grows, which clears this.
class RecentCorners {
 public:
  static constexpr int kBits = 12;  // 64 KB, in L2
  RecentCorners() { Clear(); }
  void Clear() {
    std::fill(std::begin(entries_), std::end(entries_), Entry{kEmpty.xy, kEmpty.z, 0});
  }
  static size_t Index(const CornerKey& key) {
    return static_cast<size_t>(
        ((key.xy ^ (static_cast<uint64_t>(key.z) << 21)) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
  }
  // The id of `key` if it is kept at `index`.
  bool Find(const CornerKey& key, size_t index, uint32_t& id) const {
    const Entry& entry = entries_[index];
    id = entry.id;
    return ((entry.xy ^ key.xy) | (entry.z ^ key.z)) == 0;
  }
  void Keep(const CornerKey& key, size_t index, uint32_t id) {
    if (FiniteKey(key)) entries_[index] = Entry{key.xy, key.z, id};
  }

 private:
  // A NaN pattern: no finite key repeats it.
  static constexpr CornerKey kEmpty = {0x7FC000007FC00000ull, 0x7FC00000u};
  struct Entry {
    uint64_t xy;
    uint32_t z;
    uint32_t id;
  };
  Entry entries_[size_t{1} << kBits];
};

// The welding pass. Neighbouring facets share corners, so most corners are answered by
// the recent ones without the table.
// Ahead: tables larger than the caches are probed at random, so the slots of the facet
// kAhead facets on are loaded meanwhile, keeping the hashes for when its turn comes.
// Welds facets [first, end): new keys are appended to `vertices` with the facet normal in
// `sums`, and each corner's id goes to tri[3 * (f - first) + k].
template <bool Ahead, class Facets>
void Weld(const Facets& facets, size_t first, size_t end, PositionTable& table,
          std::vector<Vector3>& vertices, std::vector<Vector3>& sums, int32_t* tri) {
  RecentCorners recent;
  constexpr size_t kAhead = 16;
  struct Hashes {
    uint32_t hash[3];
    bool known[3];
  };
  Hashes hashes[kAhead];
  const auto hashAhead = [&](size_t f) {
    const uint8_t* p = facets.Record(f);
    Hashes& h = hashes[f % kAhead];
    for (int k = 0; k < 3; ++k) {
      const CornerKey key = LoadKey(p + 12 + 12 * k);
      uint32_t id;
      // A corner recent now is likely still recent in its turn.
      h.known[k] = !recent.Find(key, RecentCorners::Index(key), id);
      if (h.known[k]) {
        h.hash[k] = KeyHash(PositionOf(key));
        table.Prefetch(h.hash[k]);
      }
    }
  };
  if constexpr (Ahead) {
    for (size_t f = first; f < std::min(end, first + kAhead); ++f) hashAhead(f);
  }
  uint32_t next = 0;
  for (size_t f = first; f < end; ++f) {
    const uint8_t* p = facets.Record(f);
    Hashes own = {};
    if constexpr (Ahead) {
      own = hashes[f % kAhead];
      if (f + kAhead < end) hashAhead(f + kAhead);
    }
    if (!table.HasRoom(3)) {
      table.Grow();
      recent.Clear();
    }
    Vector3 normal;
    std::memcpy(&normal, p, sizeof(normal));
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
      const CornerKey key = LoadKey(p + 12 + 12 * k);
      const size_t index = RecentCorners::Index(key);
      uint32_t id;
      if (recent.Find(key, index, id)) {
        sums[id] = Add(sums[id], normal);
      } else {
        const Vector3 corner = PositionOf(key);
        const uint32_t hash = Ahead && own.known[k] ? own.hash[k] : KeyHash(corner);
        bool inserted;
        id = table.FindOrInsert(corner, hash, next, inserted);
        if (inserted) {
          vertices.push_back(corner);
          sums.push_back(normal);
          ++next;
        } else {
          sums[id] = Add(sums[id], normal);
        }
        recent.Keep(key, index, id);
      }
      tri[k] = static_cast<int32_t>(id);
    }
    tri += 3;
  }
}

// Partition groups laid out one after another, each holding its chunks' items in chunk
// order: `counts` (chunk-major, chunks x parts) becomes where each chunk's items start in
// its partition's group; the result is where each group starts, plus the end.
std::vector<size_t> PlaceGroups(std::vector<uint32_t>& counts, size_t chunks, size_t parts) {
  std::vector<size_t> groupStart(parts + 1);
  size_t running = 0;
  for (size_t part = 0; part < parts; ++part) {
    groupStart[part] = running;
    for (size_t j = 0; j < chunks; ++j) {
      const uint32_t n = counts[j * parts + part];
      counts[j * parts + part] = static_cast<uint32_t>(running);
      running += n;
    }
  }
  groupStart[parts] = running;
  return groupStart;
}

// MakeLarge() for the parallel welds: the page faults of a fresh array cost more than
// writing it, so all threads take them before the array is filled.
template <class Array>
Array MakeLargeShared(size_t n, size_t threads) {
  Array array;
  ReserveLarge(array, n);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr uintptr_t kPage = 4096;
  const uintptr_t first = reinterpret_cast<uintptr_t>(array.data()) & ~(kPage - 1);
  const size_t bytes = reinterpret_cast<uintptr_t>(array.data() + n) - first;
  if (bytes >= (size_t{8} << 20)) {
    ParallelRanges(bytes, threads, size_t{2} << 20, [&](size_t begin, size_t end) {
      madvise(reinterpret_cast<void*>(first + begin), end - begin, MADV_POPULATE_WRITE);
    });
  }
#endif
  array.resize(n);
  return array;
}

// What of `finish` is left to do on a mesh, in one round of ranges: range k converts its
// share of the points and swaps its share of the index pairs (the first half with the
// mirrored second half).
void FinishMesh(STLResult& mesh, const Importer::Finish& finish, size_t threads) {
  IndexArray& tri = mesh.triangles;
  const size_t points = finish.points ? mesh.vertices.size() : 0, n = tri.size();
  const size_t pairs = finish.reverseWinding ? n / 2 : 0;
  if (points == 0 && pairs == 0) return;
  const size_t ranges = std::max<size_t>(1, std::min(2 * threads, std::max(points, pairs) / 16384));
  ParallelFor(ranges, [&](size_t k) {
    const auto share = [&](size_t total) {
      return std::pair{total * k / ranges, total * (k + 1) / ranges};
    };
    const auto [p0, p1] = share(points);
    if (p1 > p0) finish.points(mesh.vertices.data() + p0, mesh.normals.data() + p0, p1 - p0);
    const auto [i0, i1] = share(pairs);
    for (size_t i = i0; i < i1; ++i) std::swap(tri[i], tri[n - 1 - i]);
  });
}

// Parallel welding, equal to Weld() element by element. Corners are grouped by a
// partition taken from their key hash (equal keys have equal hashes, so they meet in one
// partition) and each partition is welded on its own with a table that fits in L2,
// walking its corners in file order, so every vertex sums its normals in the same order
// as the single pass. Vertex ids are then given in order of first appearance.
constexpr uint32_t kFirstCorner = 0x80000000u;

inline uint32_t PartitionMix(uint32_t hash) {
  // Independent of the table's bucket bits, which come from the hash's golden product.
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  hash *= 0xC2B2AE35u;
  return hash ^ (hash >> 16);
}

template <class Facets>
STLResult SmoothParallel(const Facets& facets, size_t threads) {
  const size_t count = facets.size();
  const size_t corners = 3 * count;  // below 2^31: the mesh fits 32-bit indices
  // About 8k vertices (half as many as facets) per partition, and enough partitions to
  // keep every thread busy.
  int bits = 6;
  while (bits < 10 && (count >> bits) > 16384) ++bits;
  const size_t parts = size_t{1} << bits;

  STLResult mesh;
  mesh.triangles = MakeLargeShared<IndexArray>(corners, threads);
  // Until the last pass each corner's slot holds its partition. Passes over corners write
  // only the slots of their own chunk, so threads never share a cache line of them.
  uint32_t* const tri = reinterpret_cast<uint32_t*>(mesh.triangles.data());

  // Each chunk's corners, taken in order, have consecutive places in each partition's
  // group: where a chunk starts in each group finds a corner's place again later.
  const size_t chunks = std::min(4 * threads, count);
  const size_t chunkFacets = (count + chunks - 1) / chunks;
  const auto chunkCorners = [&](size_t i) {
    return std::pair{3 * i * chunkFacets, 3 * std::min(count, (i + 1) * chunkFacets)};
  };
  std::vector<uint32_t> chunkStart(chunks * parts);
  ParallelFor(chunks, [&](size_t i) {
    uint32_t* row = &chunkStart[i * parts];
    const auto [first, end] = chunkCorners(i);
    for (size_t f = first / 3; f < end / 3; ++f) {
      const uint8_t* p = facets.Record(f);
      for (int k = 0; k < 3; ++k) {
        const uint32_t hash = KeyHash(PositionOf(LoadKey(p + 12 + 12 * k)));
        const uint32_t part = PartitionMix(hash) >> (32 - bits);
        tri[3 * f + static_cast<size_t>(k)] = part;
        ++row[part];
      }
    }
  });
  const std::vector<size_t> partStart = PlaceGroups(chunkStart, chunks, parts);
  // Visits the corners of chunk i in order with their places in the groups.
  const auto forPlaces = [&](size_t i, auto&& visit) {
    std::vector<uint32_t> place(chunkStart.begin() + static_cast<ptrdiff_t>(i * parts),
                                chunkStart.begin() + static_cast<ptrdiff_t>((i + 1) * parts));
    const auto [first, end] = chunkCorners(i);
    for (size_t c = first; c < end; ++c) {
      const uint32_t part = tri[c];
      visit(c, part, place[part]++);
    }
  };
  // Corner indices grouped by partition, each group in increasing corner order.
  std::unique_ptr<uint32_t[]> grouped(new uint32_t[corners]);
  AdviseHugePages(grouped.get(), corners * sizeof(uint32_t));
  ParallelFor(chunks, [&](size_t i) {
    forPlaces(i, [&](size_t c, uint32_t, uint32_t at) { grouped[at] = static_cast<uint32_t>(c); });
  });

  // Weld each partition. A first corner's place gets kFirstCorner | its index in the
  // partition's sums, any other corner's the place of the first corner of its key.
  std::vector<uint32_t> firsts(parts * chunks);  // first corners per partition and chunk
  std::vector<std::vector<Vector3>> sums(parts);
  std::atomic<size_t> nextPart{0};
  ParallelFor(threads, [&](size_t) {
    PositionTable table(16);
    std::vector<uint32_t> firstAt;
    std::vector<Vector3> sum;
    std::vector<uint32_t> firstCount(chunks);  // kept here: rows of other threads are near
    for (size_t part; (part = nextPart.fetch_add(1)) < parts;) {
      uint32_t* const group = grouped.get() + partStart[part];
      const size_t n = partStart[part + 1] - partStart[part];
      table.Reset(n / 6 + 16);
      firstAt.clear();
      sum.clear();
      std::fill(firstCount.begin(), firstCount.end(), 0);
      size_t chunk = 0, chunkEnd = chunkCorners(0).second;
      constexpr size_t kAhead = 32;
      for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
          const size_t ahead = group[i + kAhead];
          const uint8_t* r = facets.Record(ahead / 3);
          __builtin_prefetch(r);
          __builtin_prefetch(r + 12 + 12 * (ahead % 3) + 11);
        }
        const size_t c = group[i];
        const uint8_t* p = facets.Record(c / 3);
        Vector3 normal;
        std::memcpy(&normal, p, sizeof(normal));
        const Vector3 corner = PositionOf(LoadKey(p + 12 + 12 * (c % 3)));
        bool inserted;
        const uint32_t id = table.FindOrInsert(corner, KeyHash(corner),
                                               static_cast<uint32_t>(sum.size()), inserted);
        if (inserted) {
          firstAt.push_back(static_cast<uint32_t>(partStart[part] + i));
          sum.push_back(normal);
          group[i] = kFirstCorner | id;
          while (c >= chunkEnd) chunkEnd = chunkCorners(++chunk).second;
          ++firstCount[chunk];
        } else {
          sum[id] = Add(sum[id], normal);
          group[i] = firstAt[id];
        }
      }
      sums[part].assign(sum.begin(), sum.end());
      std::copy(firstCount.begin(), firstCount.end(),
                firsts.begin() + static_cast<ptrdiff_t>(part * chunks));
    }
  });

  // Vertex ids in order of first appearance; first corners' places get kFirstCorner | id.
  std::vector<size_t> firstId(chunks);
  size_t vertices = 0;
  for (size_t i = 0; i < chunks; ++i) {
    firstId[i] = vertices;
    for (size_t part = 0; part < parts; ++part) vertices += firsts[part * chunks + i];
  }
  mesh.vertices = MakeLargeShared<std::vector<Vector3>>(vertices, threads);
  mesh.normals = MakeLargeShared<std::vector<Vector3>>(vertices, threads);
  ParallelFor(chunks, [&](size_t i) {
    size_t id = firstId[i];
    forPlaces(i, [&](size_t c, uint32_t part, uint32_t at) {
      const uint32_t v = grouped[at];
      if ((v & kFirstCorner) == 0) return;
      mesh.vertices[id] = PositionOf(LoadKey(facets.Record(c / 3) + 12 + 12 * (c % 3)));
      mesh.normals[id] = NormalizedFast(sums[part][v & ~kFirstCorner]);
      grouped[at] = kFirstCorner | static_cast<uint32_t>(id++);
    });
  });
  // Every corner takes the id of its first corner.
  ParallelFor(chunks, [&](size_t i) {
    forPlaces(i, [&](size_t c, uint32_t, uint32_t at) {
      const uint32_t v = grouped[at];
      tri[c] = ((v & kFirstCorner) != 0 ? v : grouped[v]) & ~kFirstCorner;
    });
  });
  return mesh;
}

// Parallel welding for files whose facets come in surface order, as meshes are written:
// contiguous chunks are welded on their own (each reading its part of the file once),
// then the chunks' vertices are merged by key-hash partitions. A vertex whose key recurs
// in later chunks keeps its first chunk's sum and takes the later chunks' normals one by
// one, chunk after chunk, so every sum is formed in file order as in the single pass.
// This holds while matching keys are numerically equal (then matching does not depend on
// which keys a table has seen); a tolerance match, or keys recurring in too many chunks,
// give nullopt and the caller takes SmoothParallel.
constexpr size_t kChunkFacets = 8192;  // 24576 corners: a local id fits 15 bits
constexpr int kLocalBits = 15;
constexpr uint8_t kMaxDepth = 8;
constexpr size_t kMaxChunks = 4096;  // bounds the per-chunk partition counts
constexpr uint16_t kAlone = 0xFFFF;  // above every partition

// A key as the merge reads it; the merge leaves the key's link and depth in place of its
// first two words.
struct ChunkEntry {
  uint32_t bits[3];
  uint32_t local;  // the key's local id
};

struct ChunkWeld {
  std::vector<Vector3> keys, sums;
  // A head (depth 0, the key's first chunk): its rank among the chunk's heads. Otherwise
  // the head's chunk << kLocalBits | local id, and depth = how many chunks before this one
  // hold the key.
  std::vector<uint32_t> link;
  std::vector<uint8_t> depth;
  // Each key's partition, or kAlone for a key no other chunk holds (it skips the merge),
  // and its hash mixed, until the merge's results are taken back.
  std::vector<uint16_t> part;
  std::vector<uint32_t> mix;
  // The keys other chunks may hold too, sorted by partition (with marks only).
  std::unique_ptr<ChunkEntry[]> grouped;
  // The chunk's corners' local ids, when they are not kept in the result array.
  std::vector<int32_t> local;
  size_t heads = 0;
  uint8_t maxDepth = 0;
};

template <class Facets>
std::optional<STLResult> SmoothChunked(const Facets& facets, size_t threads,
                                       const Importer::Finish& finish) {
  const size_t count = facets.size();
  const size_t chunkFacets = std::min(kChunkFacets, (count + 2 * threads - 1) / (2 * threads));
  const size_t chunks = (count + chunkFacets - 1) / chunkFacets;
  if (chunks > kMaxChunks) return std::nullopt;
  const auto facetRange = [&](size_t j) {
    return std::pair{j * chunkFacets, std::min(count, (j + 1) * chunkFacets)};
  };
  STLResult mesh;
  // Up to a few MB the chunks keep their local ids, and the result array is sized later
  // beside the other results instead of before the first round; larger ones keep them in
  // place, which needs no second copy of the indices.
  const bool local = 3 * count * sizeof(int32_t) < (size_t{8} << 20);
  if (!local) mesh.triangles = MakeLargeShared<IndexArray>(3 * count, threads);
  std::vector<ChunkWeld> weld(chunks);
  const auto localIds = [&](size_t j) {
    return local ? weld[j].local.data() : mesh.triangles.data() + 3 * facetRange(j).first;
  };
  std::atomic<bool> refused{false};

  // The merge's partitions, for about 4k keys each (a closed surface has about half as
  // many vertices as facets, and a few more appear in two chunks).
  int bits = 5;
  while (bits < 10 && (count / 2 >> bits) > 4096) ++bits;
  const size_t parts = size_t{1} << bits;
  // Each chunk's keys of each partition, at sliceAt in the chunk's entries.
  std::vector<uint32_t> sliceAt(chunks * parts), sliceSize(chunks * parts);
  std::vector<ChunkEntry*> entries(chunks);
  // Up to some 100k facets each chunk first marks the hashes of its keys in a bit set of
  // its own (eight bits or more per key); keys whose mark no other chunk shares are their
  // chunk's alone and skip the merge. In a file in surface order most keys are. The
  // others are then sorted by partition in their chunk's memory; without marks, all keys
  // are copied into one array in partition order.
  int markBits = 12;
  while (markBits < 20 && (size_t{1} << markBits) < 8 * (count / 2)) ++markBits;
  const size_t markWords = (size_t{1} << markBits) / 64;
  const bool mark = chunks * markWords * sizeof(uint64_t) <= (size_t{2} << 20);
  std::unique_ptr<uint64_t[]> marks(mark ? new uint64_t[chunks * markWords] : nullptr);
  const auto markOf = [&](uint32_t mix) { return mix & ((uint32_t{1} << markBits) - 1); };
  const auto partOf = [&](uint32_t mix) { return static_cast<uint16_t>(mix >> (32 - bits)); };
  const auto toEntry = [](const Vector3& key, size_t l) {
    ChunkEntry e;
    std::memcpy(e.bits, &key, sizeof(e.bits));
    e.local = static_cast<uint32_t>(l);
    return e;
  };

  // The later rounds over the chunks: each thread first takes the chunks it welded (their
  // data is still in its caches), then any left; `extra` tasks come before them.
  std::vector<size_t> owner(chunks);
  std::unique_ptr<std::atomic<uint32_t>[]> taken(new std::atomic<uint32_t>[chunks]);
  for (size_t j = 0; j < chunks; ++j) taken[j].store(0);
  uint32_t round = 0;
  const auto forChunks = [&](const std::function<void(size_t)>& chunk, size_t extra = 0,
                             const std::function<void(size_t)>& extraTask = nullptr) {
    const uint32_t r = ++round;
    ParallelFor(extra + threads, [&](size_t t) {
      if (t < extra) return extraTask(t);
      const size_t me = ParallelWorker();
      for (bool own : {true, false}) {
        for (size_t j = 0; j < chunks; ++j) {
          if ((!own || owner[j] == me) && taken[j].exchange(r) != r) chunk(j);
        }
      }
    });
  };

  // Each chunk welded alone, local ids in the triangles for now; then its keys marked, or
  // their partitions counted.
  std::atomic<size_t> nextChunk{0};
  ParallelFor(threads, [&](size_t) {
    PositionTable table(16);
    for (size_t j; (j = nextChunk.fetch_add(1)) < chunks && !refused.load();) {
      owner[j] = ParallelWorker();
      const auto [first, end] = facetRange(j);
      const size_t expected = (end - first) / 2 + (end - first) / 16 + 16;
      table.Reset(expected);
      ChunkWeld& w = weld[j];
      w.keys.reserve(expected);
      w.sums.reserve(expected);
      if (local) w.local.resize(3 * (end - first));
      Weld<false>(facets, first, end, table, w.keys, w.sums, localIds(j));
      if (table.LooseMatches() != 0) refused.store(true);
      const size_t n = w.keys.size();
      w.part.resize(n);
      if (mark) w.mix.resize(n);
      uint64_t* own = mark ? &marks[j * markWords] : nullptr;
      if (mark) std::fill(own, own + markWords, 0);
      std::vector<uint32_t> counts(mark ? 0 : parts);
      for (size_t l = 0; l < n; ++l) {
        const uint32_t mix = PartitionMix(KeyHash(w.keys[l]));
        if (mark) {
          w.mix[l] = mix;
          own[markOf(mix) / 64] |= uint64_t{1} << (markOf(mix) % 64);
        } else {
          w.part[l] = partOf(mix);
          ++counts[w.part[l]];
        }
      }
      if (!mark) std::copy(counts.begin(), counts.end(), &sliceSize[j * parts]);
    }
  });
  if (refused.load()) return std::nullopt;

  std::unique_ptr<ChunkEntry[]> grouped;
  if (mark) {
    // Marks set by two chunks or more.
    std::unique_ptr<uint64_t[]> twice(new uint64_t[markWords]);
    ParallelRanges(markWords, threads, 8, [&](size_t begin, size_t end) {
      std::vector<uint64_t> any(end - begin);
      std::fill(&twice[begin], &twice[end], 0);
      for (size_t j = 0; j < chunks; ++j) {
        const uint64_t* own = &marks[j * markWords + begin];
        for (size_t i = 0; i < end - begin; ++i) {
          twice[begin + i] |= any[i] & own[i];
          any[i] |= own[i];
        }
      }
    });
    marks.reset();
    forChunks([&](size_t j) {
      ChunkWeld& w = weld[j];
      uint32_t* at = &sliceAt[j * parts];
      uint32_t* size = &sliceSize[j * parts];
      size_t shared = 0;
      for (size_t l = 0; l < w.keys.size(); ++l) {
        const uint32_t m = markOf(w.mix[l]);
        w.part[l] = (twice[m / 64] >> (m % 64) & 1) != 0 ? partOf(w.mix[l]) : kAlone;
        if (w.part[l] != kAlone) ++size[w.part[l]], ++shared;
      }
      for (size_t part = 1; part < parts; ++part) at[part] = at[part - 1] + size[part - 1];
      w.grouped.reset(new ChunkEntry[shared]);
      std::vector<uint32_t> next(at, at + parts);
      for (size_t l = 0; l < w.keys.size(); ++l) {
        if (w.part[l] != kAlone) w.grouped[next[w.part[l]]++] = toEntry(w.keys[l], l);
      }
      entries[j] = w.grouped.get();
    });
  } else {
    sliceAt = sliceSize;
    const size_t total = PlaceGroups(sliceAt, chunks, parts)[parts];
    grouped.reset(new ChunkEntry[total]);
    AdviseHugePages(grouped.get(), total * sizeof(ChunkEntry));
    std::fill(entries.begin(), entries.end(), grouped.get());
    forChunks([&](size_t j) {
      const ChunkWeld& w = weld[j];
      std::vector<uint32_t> next(&sliceAt[j * parts], &sliceAt[(j + 1) * parts]);
      for (size_t l = 0; l < w.keys.size(); ++l) {
        grouped[next[w.part[l]]++] = toEntry(w.keys[l], l);
      }
    });
  }

  // Each partition walked chunk by chunk: a key's first chunk holds its head. The merge
  // leaves each key's link and depth in place of the key.
  std::vector<size_t> nonHeads(parts);
  std::atomic<size_t> nextPart{0};
  ParallelFor(threads, [&](size_t) {
    PositionTable table(16);
    std::vector<uint32_t> headOf;
    std::vector<uint8_t> chain;
    for (size_t part; (part = nextPart.fetch_add(1)) < parts && !refused.load();) {
      size_t n = 0;
      for (size_t j = 0; j < chunks; ++j) n += sliceSize[j * parts + part];
      table.Reset(n + 16);
      headOf.clear();
      chain.clear();
      for (size_t j = 0; j < chunks && !refused.load(); ++j) {
        ChunkEntry* e = entries[j] + sliceAt[j * parts + part];
        for (ChunkEntry* end = e + sliceSize[j * parts + part]; e != end; ++e) {
          Vector3 key;
          std::memcpy(&key, e->bits, sizeof(key));
          bool inserted;
          const uint32_t id =
              table.FindOrInsert(key, KeyHash(key), static_cast<uint32_t>(headOf.size()), inserted);
          if (inserted) {
            headOf.push_back(static_cast<uint32_t>(j << kLocalBits | e->local));
            chain.push_back(0);
            e->bits[1] = 0;
          } else if (chain[id] == kMaxDepth) {
            refused.store(true);
            break;
          } else {
            e->bits[0] = headOf[id];
            e->bits[1] = ++chain[id];
          }
        }
      }
      if (table.LooseMatches() != 0) refused.store(true);
      nonHeads[part] = n - headOf.size();
    }
  });
  if (refused.load()) return std::nullopt;
  size_t vertices = 0;
  for (const ChunkWeld& w : weld) vertices += w.keys.size();
  for (size_t n : nonHeads) vertices -= n;

  // The merge's results taken back to each chunk's keys, heads ranked in local order; then
  // later chunks' normals added to their heads' sums, chunk after chunk (depth after
  // depth). The first depth runs beside the allocation of the result arrays, with the
  // taking back where the chunks' keys were marked.
  const auto addRound = [&](size_t j, uint8_t d) {
    const ChunkWeld& w = weld[j];
    if (w.maxDepth < d) return;
    const auto [first, end] = facetRange(j);
    const int32_t* ids = localIds(j);
    for (size_t f = first; f < end; ++f) {
      for (size_t k = 0; k < 3; ++k) {
        const auto l = static_cast<size_t>(ids[3 * (f - first) + k]);
        if (w.depth[l] != d) continue;
        Vector3 normal;
        std::memcpy(&normal, facets.Record(f), sizeof(normal));
        const uint32_t head = w.link[l];
        Vector3& sum = weld[head >> kLocalBits].sums[head & ((1u << kLocalBits) - 1)];
        sum = Add(sum, normal);
      }
    }
  };
  const auto takeBack = [&](size_t j) {
    ChunkWeld& w = weld[j];
    std::vector<uint32_t> next(&sliceAt[j * parts], &sliceAt[(j + 1) * parts]);
    const size_t n = w.keys.size();
    w.link.resize(n);
    w.depth.resize(n);
    for (size_t l = 0; l < n; ++l) {
      const ChunkEntry* e = w.part[l] == kAlone ? nullptr : &entries[j][next[w.part[l]]++];
      w.depth[l] = e ? static_cast<uint8_t>(e->bits[1]) : 0;
      w.link[l] = w.depth[l] != 0 ? e->bits[0] : static_cast<uint32_t>(w.heads++);
      w.maxDepth = std::max(w.maxDepth, w.depth[l]);
    }
    std::vector<uint16_t>().swap(w.part);
    std::vector<uint32_t>().swap(w.mix);
    w.grouped.reset();
  };
  // The one array of all keys goes before the result arrays come.
  if (!mark) {
    forChunks(takeBack);
    grouped.reset();
  }
  forChunks(
      [&](size_t j) {
        if (mark) takeBack(j);
        addRound(j, 1);
      },
      3,
      [&](size_t t) {
        if (t == 0) {
          mesh.vertices = MakeLarge<std::vector<Vector3>>(vertices);
        } else if (t == 1) {
          mesh.normals = MakeLarge<std::vector<Vector3>>(vertices);
        } else if (local) {
          mesh.triangles = MakeLarge<IndexArray>(3 * count);
        }
      });
  uint8_t depths = 0;
  for (const ChunkWeld& w : weld) depths = std::max(depths, w.maxDepth);
  for (uint8_t d = 2; d <= depths; ++d) {
    forChunks([&](size_t j) { addRound(j, d); });
  }
  // Vertex ids in order of first appearance: chunk by chunk, heads in local order.
  std::vector<size_t> firstId(chunks);
  for (size_t j = 0, id = 0; j < chunks; ++j) {
    firstId[j] = id;
    id += weld[j].heads;
  }

  // Each chunk writes its heads' vertices and its facets' indices, finished as asked; the
  // indices are reversed on the way where they are not read in place.
  const bool reverseHere = finish.reverseWinding && local;
  const size_t n = 3 * count;
  forChunks([&](size_t j) {
    const ChunkWeld& w = weld[j];
    const size_t firstVertex = firstId[j];
    size_t id = firstVertex;
    for (size_t l = 0; l < w.keys.size(); ++l) {
      if (w.depth[l] != 0) continue;
      mesh.vertices[id] = w.keys[l];
      mesh.normals[id] = NormalizedFast(w.sums[l]);
      ++id;
    }
    if (finish.points && w.heads != 0) {
      finish.points(mesh.vertices.data() + firstVertex, mesh.normals.data() + firstVertex, w.heads);
    }
    const auto [first, end] = facetRange(j);
    const int32_t* ids = localIds(j);
    int32_t* tri = mesh.triangles.data();
    for (size_t c = 0; c < 3 * (end - first); ++c) {
      const auto l = static_cast<size_t>(ids[c]);
      const uint32_t link = w.link[l];
      size_t vertex = firstVertex + link;
      if (w.depth[l] != 0) {
        const size_t head = link >> kLocalBits;
        vertex = firstId[head] + weld[head].link[link & ((1u << kLocalBits) - 1)];
      }
      const size_t at = 3 * first + c;
      tri[reverseHere ? n - 1 - at : at] = static_cast<int32_t>(vertex);
    }
  });
  if (finish.reverseWinding && !reverseHere) FinishMesh(mesh, {nullptr, true}, threads);
  return mesh;
}

// Welding without a mesh split: one pass, normals summed in place.
template <class Facets>
STLResult SmoothSingle(const Facets& facets, size_t threads, const Importer::Finish& finish) {
  const size_t count = facets.size();
  if (threads > 1 && count >= Importer::ParallelWeldFacets) {
    if (std::optional<STLResult> mesh = SmoothChunked(facets, threads, finish)) {
      return std::move(*mesh);
    }
    STLResult mesh = SmoothParallel(facets, threads);
    FinishMesh(mesh, finish, threads);
    return mesh;
  }
  STLResult mesh;
  // A closed surface has about half as many vertices as facets.
  const size_t expected = std::min(count / 2 + count / 16 + 16, 3 * count);
  ReserveLarge(mesh.vertices, expected);
  ReserveLarge(mesh.normals, expected);
  mesh.triangles = MakeLarge<IndexArray>(3 * count);
  PositionTable table(expected);
  // Up to a few MB the table stays in the caches and loading ahead only costs time.
  int32_t* const tri = mesh.triangles.data();
  if (table.Bytes() > (size_t{4} << 20)) {
    Weld<true>(facets, 0, count, table, mesh.vertices, mesh.normals, tri);
  } else {
    Weld<false>(facets, 0, count, table, mesh.vertices, mesh.normals, tri);
  }
  NormalizeAll(mesh.normals);
  FinishMesh(mesh, finish, threads);
  return mesh;
}

// The general form: normals summed over the whole file, meshes closed at the limit.
template <class Facets>
std::vector<STLResult> SmoothSplit(const Facets& facets, size_t limit) {
  const size_t count = facets.size();
  std::vector<Vector3> sums;
  PositionTable sumTable(std::min<size_t>(count, 1 << 20));
  std::vector<uint32_t> cornerSum(3 * count);
  for (size_t f = 0; f < count; ++f) {
    const Importer::Facet facet = facets[f];
    const Vector3* corners[3] = {&facet.a, &facet.b, &facet.c};
    for (int k = 0; k < 3; ++k) {
      bool inserted;
      const uint32_t id = sumTable.FindOrInsert(*corners[k], KeyHash(*corners[k]),
                                                static_cast<uint32_t>(sums.size()), inserted);
      if (inserted) {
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
      const uint32_t id = table.FindOrInsert(*corners[k], KeyHash(*corners[k]),
                                             static_cast<uint32_t>(mesh.vertices.size()), inserted);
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
std::vector<STLResult> Build(const Facets& facets, bool smooth, IndexFormat indexFormat,
                             size_t threads, const Importer::Finish& finish) {
  const size_t limit = indexFormat == IndexFormat::UInt32 ? 2147483646u : 65535u;
  if (smooth && facets.size() != 0 && 3 * facets.size() <= limit) {
    std::vector<STLResult> meshes;  // a braced list would copy the mesh
    meshes.push_back(SmoothSingle(facets, threads, finish));
    return meshes;
  }
  std::vector<STLResult> meshes;
  if (!smooth) {
    meshes = Hard(facets, static_cast<size_t>(indexFormat == IndexFormat::UInt32
                                                  ? Importer::MaxFacetsPerMesh32
                                                  : Importer::MaxFacetsPerMesh16));
  } else if (facets.size() != 0) {
    meshes = SmoothSplit(facets, limit);
  }
  for (STLResult& mesh : meshes) FinishMesh(mesh, finish, threads);
  return meshes;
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
  return Import(stream, smooth, indexFormat, ParallelThreads());
}

std::vector<STLResult> Importer::Import(MemoryStream& stream, bool smooth, IndexFormat indexFormat,
                                        size_t threads) {
  return Import(stream, smooth, indexFormat, threads, Finish{});
}

std::vector<STLResult> Importer::Import(MemoryStream& stream, bool smooth, IndexFormat indexFormat,
                                        size_t threads, const Finish& finish) {
  threads = std::max<size_t>(threads, 1);
  if (IsBinary(stream)) {
    const std::span<const uint8_t> bytes = stream.Rest();
    uint32_t count;
    std::memcpy(&count, bytes.data() + kHeaderBytes, 4);
    // The facet count must fit in the bytes that follow before anything is allocated.
    if (static_cast<uint64_t>(count) * kFacetBytes > bytes.size() - kHeaderBytes - 4) {
      throw TruncatedDataError("The stl file is error");
    }
    return Build(BinaryFacets{bytes.data() + kHeaderBytes + 4, count}, smooth, indexFormat, threads,
                 finish);
  }
  const std::vector<Facet> facets = ReadAsciiFacets(stream);
  return Build(FacetList{facets}, smooth, indexFormat, threads, finish);
}

}  // namespace Orvanta::Common::Stl
