#include "import/stl/weld_parallel.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "import/large_array.h"
#include "import/parallel.h"
#include "import/stl/position_table.h"
#include "import/stl/weld.h"
#include "import/stl/weld_keys.h"

namespace Orvanta::Common::Stl::Detail {
namespace {

// Parallel welding, equal to Weld() element by element. Corners are grouped by a
// partition taken from their key hash (equal keys have equal hashes, so they meet in one
// partition) and each partition is welded on its own with a table that fits in L2,
// walking its corners in file order, so every vertex sums its normals in the same order
// as the single pass. Vertex ids are then given in order of first appearance.
constexpr uint32_t kFirstCorner = 0x80000000u;

template <class Facets>
class PartitionedWeld {
 public:
  PartitionedWeld(const Facets& facets, size_t threads)
      : facets_(facets),
        threads_(threads),
        count_(facets.size()),
        corners_(3 * count_),  // below 2^31: the mesh fits 32-bit indices
        chunks_(std::min(4 * threads, count_)),
        chunkFacets_((count_ + chunks_ - 1) / chunks_) {
    // About 8k vertices (half as many as facets) per partition, and enough partitions to
    // keep every thread busy.
    while (bits_ < 10 && (count_ >> bits_) > 16384) ++bits_;
    parts_ = size_t{1} << bits_;
  }

  STLResult Run() {
    mesh_.triangles = MakeLargeShared<IndexArray>(corners_, threads_);
    tri_ = reinterpret_cast<uint32_t*>(mesh_.triangles.data());
    PartitionCorners();
    GroupCorners();
    WeldPartitions();
    WriteVertices();
    LinkCorners();
    return std::move(mesh_);
  }

 private:
  std::pair<size_t, size_t> ChunkCorners(size_t i) const {
    return {3 * i * chunkFacets_, 3 * std::min(count_, (i + 1) * chunkFacets_)};
  }

  // Visits the corners of chunk i in order with their places in the groups.
  template <class Visit>
  void ForPlaces(size_t i, const Visit& visit) const {
    std::vector<uint32_t> place(chunkStart_.begin() + static_cast<ptrdiff_t>(i * parts_),
                                chunkStart_.begin() + static_cast<ptrdiff_t>((i + 1) * parts_));
    const auto [first, end] = ChunkCorners(i);
    for (size_t c = first; c < end; ++c) {
      const uint32_t part = tri_[c];
      visit(c, part, place[part]++);
    }
  }

  // Until the last round each corner's slot holds its partition. Rounds over corners write
  // only the slots of their own chunk, so threads never share a cache line of them.
  void PartitionCorners() {
    chunkStart_.assign(chunks_ * parts_, 0);
    ParallelFor(chunks_, [&](size_t i) {
      uint32_t* row = &chunkStart_[i * parts_];
      const auto [first, end] = ChunkCorners(i);
      for (size_t f = first / 3; f < end / 3; ++f) {
        const uint8_t* p = facets_.Record(f);
        for (int k = 0; k < 3; ++k) {
          const uint32_t hash = KeyHash(PositionOf(LoadKey(p + 12 + 12 * k)));
          const uint32_t part = PartitionMix(hash) >> (32 - bits_);
          tri_[3 * f + static_cast<size_t>(k)] = part;
          ++row[part];
        }
      }
    });
  }

  // Corner indices grouped by partition, each group in increasing corner order. Each
  // chunk's corners, taken in order, have consecutive places in each partition's group:
  // where a chunk starts in each group finds a corner's place again later.
  void GroupCorners() {
    partStart_ = PlaceGroups(chunkStart_, chunks_, parts_);
    grouped_.reset(new uint32_t[corners_]);
    AdviseHugePages(grouped_.get(), corners_ * sizeof(uint32_t));
    ParallelFor(chunks_, [&](size_t i) {
      ForPlaces(i,
                [&](size_t c, uint32_t, uint32_t at) { grouped_[at] = static_cast<uint32_t>(c); });
    });
  }

  // A first corner's place gets kFirstCorner | its index in the partition's sums, any
  // other corner's the place of the first corner of its key.
  void WeldPartitions() {
    firsts_.assign(parts_ * chunks_, 0);  // first corners per partition and chunk
    sums_.assign(parts_, {});
    std::atomic<size_t> nextPart{0};
    ParallelFor(threads_, [&](size_t) {
      PositionTable table(16);
      std::vector<uint32_t> firstAt;
      std::vector<Vector3> sum;
      std::vector<uint32_t> firstCount(chunks_);  // kept here: rows of other threads are near
      for (size_t part; (part = nextPart.fetch_add(1)) < parts_;) {
        WeldPartition(part, table, firstAt, sum, firstCount);
      }
    });
  }

  void WeldPartition(size_t part, PositionTable& table, std::vector<uint32_t>& firstAt,
                     std::vector<Vector3>& sum, std::vector<uint32_t>& firstCount) {
    uint32_t* const group = grouped_.get() + partStart_[part];
    const size_t n = partStart_[part + 1] - partStart_[part];
    table.Reset(n / 6 + 16);
    firstAt.clear();
    sum.clear();
    std::fill(firstCount.begin(), firstCount.end(), 0);
    size_t chunk = 0, chunkEnd = ChunkCorners(0).second;
    constexpr size_t kAhead = 32;
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) {
        const size_t ahead = group[i + kAhead];
        const uint8_t* r = facets_.Record(ahead / 3);
        __builtin_prefetch(r);
        __builtin_prefetch(r + 12 + 12 * (ahead % 3) + 11);
      }
      const size_t c = group[i];
      const uint8_t* p = facets_.Record(c / 3);
      Vector3 normal;
      std::memcpy(&normal, p, sizeof(normal));
      const Vector3 corner = PositionOf(LoadKey(p + 12 + 12 * (c % 3)));
      bool inserted;
      const uint32_t id =
          table.FindOrInsert(corner, KeyHash(corner), static_cast<uint32_t>(sum.size()), inserted);
      if (inserted) {
        firstAt.push_back(static_cast<uint32_t>(partStart_[part] + i));
        sum.push_back(normal);
        group[i] = kFirstCorner | id;
        while (c >= chunkEnd) chunkEnd = ChunkCorners(++chunk).second;
        ++firstCount[chunk];
      } else {
        sum[id] = Add(sum[id], normal);
        group[i] = firstAt[id];
      }
    }
    sums_[part].assign(sum.begin(), sum.end());
    std::copy(firstCount.begin(), firstCount.end(),
              firsts_.begin() + static_cast<ptrdiff_t>(part * chunks_));
  }

  // Vertex ids in order of first appearance; first corners' places get kFirstCorner | id.
  void WriteVertices() {
    std::vector<size_t> firstId(chunks_);
    size_t vertices = 0;
    for (size_t i = 0; i < chunks_; ++i) {
      firstId[i] = vertices;
      for (size_t part = 0; part < parts_; ++part) vertices += firsts_[part * chunks_ + i];
    }
    mesh_.vertices = MakeLargeShared<std::vector<Vector3>>(vertices, threads_);
    mesh_.normals = MakeLargeShared<std::vector<Vector3>>(vertices, threads_);
    ParallelFor(chunks_, [&](size_t i) {
      size_t id = firstId[i];
      ForPlaces(i, [&](size_t c, uint32_t part, uint32_t at) {
        const uint32_t v = grouped_[at];
        if ((v & kFirstCorner) == 0) return;
        mesh_.vertices[id] = PositionOf(LoadKey(facets_.Record(c / 3) + 12 + 12 * (c % 3)));
        mesh_.normals[id] = NormalizedFast(sums_[part][v & ~kFirstCorner]);
        grouped_[at] = kFirstCorner | static_cast<uint32_t>(id++);
      });
    });
  }

  // Every corner takes the id of its first corner.
  void LinkCorners() {
    ParallelFor(chunks_, [&](size_t i) {
      ForPlaces(i, [&](size_t c, uint32_t, uint32_t at) {
        const uint32_t v = grouped_[at];
        tri_[c] = ((v & kFirstCorner) != 0 ? v : grouped_[v]) & ~kFirstCorner;
      });
    });
  }

  const Facets& facets_;
  const size_t threads_, count_, corners_, chunks_, chunkFacets_;
  int bits_ = 6;
  size_t parts_ = 0;
  STLResult mesh_;
  uint32_t* tri_ = nullptr;
  std::vector<uint32_t> chunkStart_;  // chunk-major: chunks x parts
  std::vector<size_t> partStart_;
  std::unique_ptr<uint32_t[]> grouped_;
  std::vector<uint32_t> firsts_;
  std::vector<std::vector<Vector3>> sums_;
};

}  // namespace

template <class Facets>
STLResult SmoothParallel(const Facets& facets, size_t threads) {
  return PartitionedWeld<Facets>(facets, threads).Run();
}

template STLResult SmoothParallel<BinaryFacets>(const BinaryFacets&, size_t);
template STLResult SmoothParallel<FacetList>(const FacetList&, size_t);

}  // namespace Orvanta::Common::Stl::Detail
