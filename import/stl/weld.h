#pragma once
// The welding pass over a range of facets, and the pieces the chunked weld builds on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/parallel/parallel.h"
#include "import/large_array.h"
#include "import/stl/position_table.h"
#include "import/stl/weld_keys.h"

namespace Orvanta::Common::Stl::Detail {

// The welding pass. Neighbouring facets share corners, so most corners are answered by
// the recent ones without the table.
// Ahead: tables larger than the caches are probed at random, so the slots of the facet
// kAhead facets on are loaded meanwhile, keeping the hashes for when its turn comes.
// Welds facets [first, end): new keys are appended to `vertices` with the facet normal in
// `sums`, and each corner's id goes to tri[3 * (f - first) + k].
template <bool Ahead, class Facets>
void Weld(const Facets& facets, size_t first, size_t end, PositionTable& table,
          Vector3Array& vertices, Vector3Array& sums, int32_t* tri) {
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
inline std::vector<size_t> PlaceGroups(std::vector<uint32_t>& counts, size_t chunks, size_t parts) {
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

// What of `finish` is left to do on a mesh, in one round of ranges: range k converts its
// share of the points and swaps its share of the index pairs (the first half with the
// mirrored second half).
void FinishMesh(STLResult& mesh, const Importer::Finish& finish, size_t threads);

}  // namespace Orvanta::Common::Stl::Detail
