#include "import/stl/weld_chunked.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/parallel/parallel.h"
#include "import/large_array.h"
#include "import/stl/position_table.h"
#include "import/stl/weld.h"
#include "import/stl/weld_keys.h"

namespace Orvanta::Common::Stl::Detail {
namespace {

// Parallel welding for files whose facets come in surface order, as meshes are written:
// contiguous chunks are welded on their own (each reading its part of the file once),
// then the chunks' vertices are merged by key-hash partitions. A vertex whose key recurs
// in later chunks keeps its first chunk's sum and takes the later chunks' normals one by
// one, chunk after chunk, so every sum is formed in file order as in the single pass.
// This holds while matching keys are numerically equal (then matching does not depend on
// which keys a table has seen); a tolerance match, or keys recurring in too many chunks,
// give nullopt and the caller welds in one pass.
constexpr size_t kChunkFacets = 8192;  // 24576 corners: a local id fits 15 bits
constexpr int kLocalBits = 15;
constexpr uint32_t kLocalMask = (uint32_t{1} << kLocalBits) - 1;
constexpr uint8_t kMaxDepth = 8;
constexpr size_t kMaxChunks = 4096;  // bounds the per-chunk partition counts
constexpr uint16_t kAlone = 0xFFFF;  // above every partition

// A key as the merge reads it.
struct ChunkEntry {
  uint32_t bits[3];
  uint32_t place;  // the key's chunk << kLocalBits | its local id
};

struct ChunkWeld {
  Vector3Array keys, sums;
  // A head (depth 0, the key's first chunk): its rank among the chunk's heads. Otherwise
  // the head's chunk << kLocalBits | local id, and depth = how many chunks before this one
  // hold the key.
  std::vector<uint32_t> link;
  std::vector<uint8_t> depth;
  // Each key's partition, or kAlone for a key no other chunk holds (it skips the merge),
  // and its hash mixed, until the heads are ranked.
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
class ChunkedWeld {
 public:
  ChunkedWeld(const Facets& facets, size_t threads, const Importer::Finish& finish)
      : facets_(facets),
        threads_(threads),
        finish_(finish),
        count_(facets.size()),
        chunkFacets_(std::min(kChunkFacets, (count_ + 2 * threads - 1) / (2 * threads))),
        chunks_((count_ + chunkFacets_ - 1) / chunkFacets_),
        // Up to a few MB the chunks keep their local ids, and the result array is sized
        // later beside the other results instead of before the first round; larger ones
        // keep them in place, which needs no second copy of the indices.
        local_(3 * count_ * sizeof(int32_t) < (size_t{8} << 20)) {
    // The merge's partitions, for about 4k keys each (a closed surface has about half as
    // many vertices as facets, and a few more appear in two chunks).
    while (bits_ < 10 && (count_ / 2 >> bits_) > 4096) ++bits_;
    parts_ = size_t{1} << bits_;
    // Up to some 100k facets each chunk first marks the hashes of its keys in a bit set of
    // its own (eight bits or more per key); keys whose mark no other chunk shares are
    // their chunk's alone and skip the merge. In a file in surface order most keys are.
    // The others are then sorted by partition in their chunk's memory; without marks, all
    // keys are copied into one array in partition order.
    while (markBits_ < 20 && (size_t{1} << markBits_) < 8 * (count_ / 2)) ++markBits_;
    markWords_ = (size_t{1} << markBits_) / 64;
    mark_ = chunks_ * markWords_ * sizeof(uint64_t) <= (size_t{2} << 20);
  }

  std::optional<STLResult> Run() {
    if (chunks_ > kMaxChunks) return std::nullopt;
    if (!local_) mesh_.triangles = MakeLargeShared<IndexArray>(3 * count_, threads_);
    weld_.resize(chunks_);
    sliceAt_.assign(chunks_ * parts_, 0);
    sliceSize_.assign(chunks_ * parts_, 0);
    entries_.assign(chunks_, nullptr);
    owner_.assign(chunks_, 0);
    taken_.reset(new std::atomic<uint32_t>[chunks_]);
    for (size_t j = 0; j < chunks_; ++j) taken_[j].store(0);
    if (mark_) marks_.reset(new uint64_t[chunks_ * markWords_]);

    if (!WeldChunks()) return std::nullopt;
    if (mark_) {
      GroupSharedKeys();
    } else {
      GroupAllKeys();
    }
    if (!MergePartitions()) return std::nullopt;
    SumLaterNormals();
    WriteMesh();
    return std::move(mesh_);
  }

 private:
  std::pair<size_t, size_t> FacetRange(size_t j) const {
    return {j * chunkFacets_, std::min(count_, (j + 1) * chunkFacets_)};
  }
  int32_t* LocalIds(size_t j) {
    return local_ ? weld_[j].local.data() : mesh_.triangles.data() + 3 * FacetRange(j).first;
  }
  uint32_t MarkOf(uint32_t mix) const { return mix & ((uint32_t{1} << markBits_) - 1); }
  uint16_t PartOf(uint32_t mix) const { return static_cast<uint16_t>(mix >> (32 - bits_)); }
  static ChunkEntry ToEntry(const Vector3& key, size_t j, size_t l) {
    ChunkEntry e;
    std::memcpy(e.bits, &key, sizeof(e.bits));
    e.place = static_cast<uint32_t>(j << kLocalBits | l);
    return e;
  }

  // The later rounds over the chunks: each thread first takes the chunks it welded (their
  // data is still in its caches), then any left; `extra` tasks come before them.
  void ForChunks(const std::function<void(size_t)>& chunk, size_t extra = 0,
                 const std::function<void(size_t)>& extraTask = nullptr) {
    const uint32_t r = ++round_;
    ParallelFor(extra + threads_, [&](size_t t) {
      if (t < extra) return extraTask(t);
      const size_t me = ParallelWorker();
      for (bool own : {true, false}) {
        for (size_t j = 0; j < chunks_; ++j) {
          // Read first: a chunk already taken costs no write to a line the others read.
          if ((!own || owner_[j] == me) && taken_[j].load(std::memory_order_relaxed) != r &&
              taken_[j].exchange(r) != r) {
            chunk(j);
          }
        }
      }
    });
  }

  // Each chunk welded alone, local ids in the triangles for now; then its keys marked, or
  // their partitions counted. False when a key matched within the tolerance only.
  bool WeldChunks() {
    std::atomic<size_t> nextChunk{0};
    ParallelFor(threads_, [&](size_t) {
      PositionTable table(16);
      for (size_t j; (j = nextChunk.fetch_add(1)) < chunks_ && !refused_.load();) {
        WeldChunk(j, table);
      }
    });
    return !refused_.load();
  }

  void WeldChunk(size_t j, PositionTable& table) {
    owner_[j] = ParallelWorker();
    const auto [first, end] = FacetRange(j);
    const size_t expected = (end - first) / 2 + (end - first) / 16 + 16;
    table.Reset(expected);
    ChunkWeld& w = weld_[j];
    w.keys.reserve(expected);
    w.sums.reserve(expected);
    if (local_) w.local.resize(3 * (end - first));
    Weld<false>(facets_, first, end, table, w.keys, w.sums, LocalIds(j));
    if (table.LooseMatches() != 0) refused_.store(true);
    const size_t n = w.keys.size();
    // Depth 0 until the merge finds the key in an earlier chunk.
    w.link.resize(n);
    w.depth.assign(n, 0);
    w.part.resize(n);
    if (mark_) w.mix.resize(n);
    uint64_t* own = mark_ ? &marks_[j * markWords_] : nullptr;
    if (mark_) std::fill(own, own + markWords_, 0);
    std::vector<uint32_t> counts(mark_ ? 0 : parts_);
    for (size_t l = 0; l < n; ++l) {
      const uint32_t mix = PartitionMix(KeyHash(w.keys[l]));
      if (mark_) {
        w.mix[l] = mix;
        own[MarkOf(mix) / 64] |= uint64_t{1} << (MarkOf(mix) % 64);
      } else {
        w.part[l] = PartOf(mix);
        ++counts[w.part[l]];
      }
    }
    if (!mark_) std::copy(counts.begin(), counts.end(), &sliceSize_[j * parts_]);
  }

  // With marks: the keys whose mark two chunks or more set, sorted by partition in their
  // chunk's memory; the others are their chunk's alone.
  void GroupSharedKeys() {
    std::unique_ptr<uint64_t[]> twice(new uint64_t[markWords_]);
    ParallelRanges(markWords_, threads_, 8, [&](size_t begin, size_t end) {
      std::vector<uint64_t> any(end - begin);
      std::fill(&twice[begin], &twice[end], 0);
      for (size_t j = 0; j < chunks_; ++j) {
        const uint64_t* own = &marks_[j * markWords_ + begin];
        for (size_t i = 0; i < end - begin; ++i) {
          twice[begin + i] |= any[i] & own[i];
          any[i] |= own[i];
        }
      }
    });
    marks_.reset();
    ForChunks([&](size_t j) {
      ChunkWeld& w = weld_[j];
      uint32_t* at = &sliceAt_[j * parts_];
      uint32_t* size = &sliceSize_[j * parts_];
      size_t shared = 0;
      for (size_t l = 0; l < w.keys.size(); ++l) {
        const uint32_t m = MarkOf(w.mix[l]);
        w.part[l] = (twice[m / 64] >> (m % 64) & 1) != 0 ? PartOf(w.mix[l]) : kAlone;
        if (w.part[l] != kAlone) ++size[w.part[l]], ++shared;
      }
      for (size_t part = 1; part < parts_; ++part) at[part] = at[part - 1] + size[part - 1];
      w.grouped.reset(new ChunkEntry[shared]);
      std::vector<uint32_t> next(at, at + parts_);
      for (size_t l = 0; l < w.keys.size(); ++l) {
        if (w.part[l] != kAlone) w.grouped[next[w.part[l]]++] = ToEntry(w.keys[l], j, l);
      }
      entries_[j] = w.grouped.get();
    });
  }

  // Without marks: every key copied into one array in partition order, chunk by chunk.
  void GroupAllKeys() {
    sliceAt_ = sliceSize_;
    groupStart_ = PlaceGroups(sliceAt_, chunks_, parts_);
    const size_t total = groupStart_[parts_];
    grouped_.reset(new ChunkEntry[total]);
    AdviseHugePages(grouped_.get(), total * sizeof(ChunkEntry));
    std::fill(entries_.begin(), entries_.end(), grouped_.get());
    ForChunks([&](size_t j) {
      const ChunkWeld& w = weld_[j];
      std::vector<uint32_t> next(&sliceAt_[j * parts_], &sliceAt_[(j + 1) * parts_]);
      for (size_t l = 0; l < w.keys.size(); ++l) {
        grouped_[next[w.part[l]]++] = ToEntry(w.keys[l], j, l);
      }
    });
  }

  // Each partition walked chunk by chunk: a key's first chunk holds its head. A key found
  // in an earlier chunk gets its link and depth in its own chunk's arrays (few do: the
  // keys on chunk borders), so nothing is read back from the partitions afterwards.
  // False when a key matched within the tolerance only or recurs in too many chunks.
  bool MergePartitions() {
    std::vector<size_t> nonHeads(parts_);
    std::atomic<size_t> nextPart{0};
    ParallelFor(threads_, [&](size_t) {
      PositionTable table(16);
      std::vector<uint32_t> headOf;
      std::vector<uint8_t> chain;
      for (size_t part; (part = nextPart.fetch_add(1)) < parts_ && !refused_.load();) {
        nonHeads[part] = MergePartition(part, table, headOf, chain);
      }
    });
    if (refused_.load()) return false;
    grouped_.reset();  // the one array of all keys goes before the result arrays come
    vertices_ = 0;
    for (const ChunkWeld& w : weld_) vertices_ += w.keys.size();
    for (size_t n : nonHeads) vertices_ -= n;
    return true;
  }

  // Returns how many of the partition's keys are not heads.
  size_t MergePartition(size_t part, PositionTable& table, std::vector<uint32_t>& headOf,
                        std::vector<uint8_t>& chain) {
    // Without marks the partition's entries are one run of the array of all keys, in chunk
    // order; with marks a slice of each chunk's own entries.
    size_t n = 0;
    if (mark_) {
      for (size_t j = 0; j < chunks_; ++j) n += sliceSize_[j * parts_ + part];
    } else {
      n = groupStart_[part + 1] - groupStart_[part];
    }
    table.Reset(n + 16);
    headOf.clear();
    chain.clear();
    const auto merge = [&](const ChunkEntry* e, const ChunkEntry* end) {
      for (; e != end; ++e) {
        Vector3 key;
        std::memcpy(&key, e->bits, sizeof(key));
        bool inserted;
        const uint32_t id =
            table.FindOrInsert(key, KeyHash(key), static_cast<uint32_t>(headOf.size()), inserted);
        if (inserted) {
          headOf.push_back(e->place);
          chain.push_back(0);
        } else if (chain[id] == kMaxDepth) {
          refused_.store(true);
          return false;
        } else {
          ChunkWeld& w = weld_[e->place >> kLocalBits];
          w.link[e->place & kLocalMask] = headOf[id];
          w.depth[e->place & kLocalMask] = ++chain[id];
        }
      }
      return true;
    };
    if (mark_) {
      for (size_t j = 0; j < chunks_ && !refused_.load(); ++j) {
        const ChunkEntry* e = entries_[j] + sliceAt_[j * parts_ + part];
        if (!merge(e, e + sliceSize_[j * parts_ + part])) break;
      }
    } else {
      merge(grouped_.get() + groupStart_[part], grouped_.get() + groupStart_[part + 1]);
    }
    if (table.LooseMatches() != 0) refused_.store(true);
    return n - headOf.size();
  }

  // Later chunks' normals of depth d added to their heads' sums.
  void AddRound(size_t j, uint8_t d) {
    const ChunkWeld& w = weld_[j];
    if (w.maxDepth < d) return;
    const auto [first, end] = FacetRange(j);
    const int32_t* ids = LocalIds(j);
    for (size_t f = first; f < end; ++f) {
      for (size_t k = 0; k < 3; ++k) {
        const auto l = static_cast<size_t>(ids[3 * (f - first) + k]);
        if (w.depth[l] != d) continue;
        Vector3 normal;
        std::memcpy(&normal, facets_.Record(f), sizeof(normal));
        const uint32_t head = w.link[l];
        Vector3& sum = weld_[head >> kLocalBits].sums[head & kLocalMask];
        sum = Add(sum, normal);
      }
    }
  }

  // Heads ranked in local order, and what only the merge needed dropped.
  void RankHeads(size_t j) {
    ChunkWeld& w = weld_[j];
    for (size_t l = 0; l < w.keys.size(); ++l) {
      if (w.depth[l] == 0) w.link[l] = static_cast<uint32_t>(w.heads++);
      w.maxDepth = std::max(w.maxDepth, w.depth[l]);
    }
    std::vector<uint16_t>().swap(w.part);
    std::vector<uint32_t>().swap(w.mix);
    w.grouped.reset();
  }

  // Heads ranked; then later chunks' normals added to their heads' sums, chunk after
  // chunk (depth after depth). The first depth runs beside the allocation of the result
  // arrays, with the ranking.
  void SumLaterNormals() {
    // Their pages are taken by all threads first; sizing them (which writes nothing) then
    // runs beside the first depth.
    ReserveLarge(mesh_.vertices, vertices_);
    ReserveLarge(mesh_.normals, vertices_);
    if (local_) ReserveLarge(mesh_.triangles, 3 * count_);
    PopulateShared({{mesh_.vertices.data(), vertices_ * sizeof(Vector3)},
                    {mesh_.normals.data(), vertices_ * sizeof(Vector3)},
                    {mesh_.triangles.data(), local_ ? 3 * count_ * sizeof(int32_t) : 0}},
                   threads_);
    ForChunks(
        [&](size_t j) {
          RankHeads(j);
          AddRound(j, 1);
        },
        3,
        [&](size_t t) {
          if (t == 0) {
            mesh_.vertices.resize(vertices_);
          } else if (t == 1) {
            mesh_.normals.resize(vertices_);
          } else if (local_) {
            mesh_.triangles.resize(3 * count_);
          }
        });
    uint8_t depths = 0;
    for (const ChunkWeld& w : weld_) depths = std::max(depths, w.maxDepth);
    for (uint8_t d = 2; d <= depths; ++d) {
      ForChunks([&](size_t j) { AddRound(j, d); });
    }
  }

  // Each chunk writes its heads' vertices and its facets' indices, finished as asked; the
  // indices are reversed on the way where they are not read in place. Vertex ids are in
  // order of first appearance: chunk by chunk, heads in local order.
  void WriteMesh() {
    std::vector<size_t> firstId(chunks_);
    for (size_t j = 0, id = 0; j < chunks_; ++j) {
      firstId[j] = id;
      id += weld_[j].heads;
    }
    const bool reverseHere = finish_.reverseWinding && local_;
    const size_t n = 3 * count_;
    ForChunks([&](size_t j) {
      const ChunkWeld& w = weld_[j];
      const size_t firstVertex = firstId[j];
      size_t id = firstVertex;
      for (size_t l = 0; l < w.keys.size(); ++l) {
        if (w.depth[l] != 0) continue;
        mesh_.vertices[id] = w.keys[l];
        mesh_.normals[id] = NormalizedFast(w.sums[l]);
        ++id;
      }
      if (finish_.points && w.heads != 0) {
        finish_.points(mesh_.vertices.data() + firstVertex, mesh_.normals.data() + firstVertex,
                       w.heads);
      }
      const auto [first, end] = FacetRange(j);
      const int32_t* ids = LocalIds(j);
      int32_t* tri = mesh_.triangles.data();
      for (size_t c = 0; c < 3 * (end - first); ++c) {
        const auto l = static_cast<size_t>(ids[c]);
        const uint32_t link = w.link[l];
        size_t vertex = firstVertex + link;
        if (w.depth[l] != 0) {
          const size_t head = link >> kLocalBits;
          vertex = firstId[head] + weld_[head].link[link & kLocalMask];
        }
        const size_t at = 3 * first + c;
        tri[reverseHere ? n - 1 - at : at] = static_cast<int32_t>(vertex);
      }
    });
    if (finish_.reverseWinding && !reverseHere) FinishMesh(mesh_, {nullptr, true}, threads_);
  }

  const Facets& facets_;
  const size_t threads_;
  const Importer::Finish& finish_;
  const size_t count_, chunkFacets_, chunks_;
  const bool local_;
  int bits_ = 5;
  size_t parts_ = 0;
  int markBits_ = 12;
  size_t markWords_ = 0;
  bool mark_ = false;

  STLResult mesh_;
  std::vector<ChunkWeld> weld_;
  std::atomic<bool> refused_{false};
  // Each chunk's keys of each partition, at sliceAt_ in the chunk's entries.
  std::vector<uint32_t> sliceAt_, sliceSize_;
  std::vector<ChunkEntry*> entries_;
  std::unique_ptr<uint64_t[]> marks_;
  std::unique_ptr<ChunkEntry[]> grouped_;  // all keys, without marks
  std::vector<size_t> groupStart_;         // where each partition's run of them starts
  std::vector<size_t> owner_;
  std::unique_ptr<std::atomic<uint32_t>[]> taken_;
  uint32_t round_ = 0;
  size_t vertices_ = 0;
};

}  // namespace

template <class Facets>
std::optional<STLResult> SmoothChunked(const Facets& facets, size_t threads,
                                       const Importer::Finish& finish) {
  return ChunkedWeld<Facets>(facets, threads, finish).Run();
}

template std::optional<STLResult> SmoothChunked<BinaryFacets>(const BinaryFacets&, size_t,
                                                              const Importer::Finish&);
template std::optional<STLResult> SmoothChunked<FacetList>(const FacetList&, size_t,
                                                           const Importer::Finish&);

}  // namespace Orvanta::Common::Stl::Detail
