// The binary data pass of PlyFileImpl: fixed-layout rows, lists with one-byte counts
// (uniform rows copied like fixed ones) and general list rows, with the large elements
// filled in one parallel round at the end of the pass.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/parallel/parallel.h"
#include "import/import_error.h"
#include "import/memory_stream.h"
#include "import/ply/ply_bytes.h"
#include "import/ply/ply_file_impl.h"
#include "import/ply/ply_helper.h"

namespace Orvanta::Common {
namespace PlyDetail {

struct GroupSpan {
  PlyFileImpl::ParsingHelper* helper;
  size_t rowBytes;
};

// Row ranges of the large elements, filled together in one parallel round once the
// walk over all elements has found where each one starts. Sinks whose arrays are sized
// in the round come first; the ranges that write such an array wait for it, so sizing one
// array overlaps with filling others. Tasks are handed out in order, so every sizing has
// started before any range waits for it.
class DeferredFills {
 public:
  // Longest the caller spins for the round's last slices before it lets the pool sleep.
  static constexpr auto kTailSpin = std::chrono::microseconds(300);
  void AddTask(std::function<void()> task) { tasks_.push_back(std::move(task)); }
  size_t AddSizing(RowSink* sink) {
    for (size_t i = 0; i < sizings_.size(); ++i) {
      if (sizings_[i] == sink) return i;
    }
    sizings_.push_back(sink);
    return sizings_.size() - 1;
  }
  void Add(size_t rows, size_t align, std::vector<size_t> after,
           std::function<void(size_t, size_t)> range) {
    jobs_.push_back({rows, align, std::move(after), std::move(range)});
  }
  void Run() {
    struct Slice {
      size_t job, begin, end;
    };
    std::vector<Slice> slices;
    const size_t parts = 2 * ParallelThreads();
    // Jobs that wait for fewer arrays go first, so threads not sizing an array fill rows
    // meanwhile instead of waiting (the vertex rows wait for three arrays, faces for one).
    std::vector<size_t> order(jobs_.size());
    for (size_t j = 0; j < order.size(); ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
      return jobs_[a].after.size() < jobs_[b].after.size();
    });
    for (size_t j : order) {
      const size_t rows = jobs_[j].rows, align = jobs_[j].align;
      const size_t step = ((rows + parts - 1) / parts + align - 1) / align * align;
      for (size_t b = 0; b < rows; b += step) slices.push_back({j, b, std::min(rows, b + step)});
    }
    const size_t sizings = sizings_.size(), first = sizings + tasks_.size();
    std::unique_ptr<std::atomic<bool>[]> sized(new std::atomic<bool>[sizings]);
    for (size_t i = 0; i < sizings; ++i) sized[i].store(false);
    const size_t total = first + slices.size();
    std::atomic<size_t> started{0}, ended{0};
    const auto run = [&](size_t i) {
      if (i < sizings) {
        sizings_[i]->Prepare(true);
        sized[i].store(true, std::memory_order_release);
        sized[i].notify_all();
        return;
      }
      if (i < first) {
        tasks_[i - sizings]();
        return;
      }
      const Slice& slice = slices[i - first];
      for (size_t k : jobs_[slice.job].after) {
        sized[k].wait(false, std::memory_order_acquire);
      }
      jobs_[slice.job].range(slice.begin, slice.end);
    };
    ParallelFor(total, [&](size_t i) {
      started.fetch_add(1, std::memory_order_relaxed);
      {
        struct Ended {
          std::atomic<size_t>& count;
          ~Ended() { count.fetch_add(1, std::memory_order_release); }
        } end{ended};
        run(i);
      }
      // Once every slice is taken the caller waits for the last ones awake: a thread that
      // went to sleep is woken later than those slices take to end.
      if (ParallelWorker() == 0 && started.load(std::memory_order_relaxed) == total) {
        const auto until = std::chrono::steady_clock::now() + kTailSpin;
        while (ended.load(std::memory_order_acquire) != total &&
               std::chrono::steady_clock::now() < until) {
          for (int k = 0; k < 16; ++k) SpinPause();
        }
      }
    });
    jobs_.clear();
    sizings_.clear();
    tasks_.clear();
  }

 private:
  struct Job {
    size_t rows, align;
    std::vector<size_t> after;
    std::function<void(size_t, size_t)> range;
  };
  std::vector<Job> jobs_;
  std::vector<RowSink*> sizings_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace PlyDetail

using namespace PlyDetail;

namespace {

bool AllRowsCount(const uint8_t* counts, size_t rows, size_t rowBytes, unsigned expected) {
  if (rows * rowBytes < kParallelBytes) return SameCounts(counts, rowBytes, rows, expected);
  std::atomic<bool> differ{false};
  ParallelRanges(rows, ParallelThreads(), 1024, [&](size_t begin, size_t end) {
    if (!SameCounts(counts + begin * rowBytes, rowBytes, end - begin, expected)) {
      differ.store(true, std::memory_order_relaxed);
    }
  });
  return !differ.load();
}

// One copy of a fixed-layout row: `len` bytes at `srcOffset` of the row go to the group's
// row at `dstOffset`.
struct RowCopy {
  size_t srcOffset, len, group, dstOffset;
  int swap;
};

// The requested groups of a fixed-layout row and the copies that unpack it, neighbouring
// properties of one group merged into one copy.
struct RowPlan {
  std::vector<GroupSpan> groups;
  std::vector<RowCopy> copies;
};

RowPlan PlanRow(const std::vector<PlyFileImpl::PropertyLookup>& lk, bool bigEndian) {
  RowPlan plan;
  size_t offset = 0;
  for (const PlyFileImpl::PropertyLookup& lookup : lk) {
    const size_t stride = static_cast<size_t>(lookup.PropStride);
    if (!lookup.Skip) {
      size_t g = 0;
      while (g < plan.groups.size() && plan.groups[g].helper != lookup.Helper) ++g;
      if (g == plan.groups.size()) plan.groups.push_back({lookup.Helper, 0});
      const int swap = bigEndian && lookup.Helper->Uniform ? static_cast<int>(stride) : 0;
      std::vector<RowCopy>& copies = plan.copies;
      if (!copies.empty() && copies.back().group == g &&
          copies.back().srcOffset + copies.back().len == offset && copies.back().swap == swap) {
        copies.back().len += stride;
      } else {
        copies.push_back({offset, stride, g, plan.groups[g].rowBytes, swap});
      }
      plan.groups[g].rowBytes += stride;
    }
    offset += stride;
  }
  return plan;
}

}  // namespace

// The input of one binary pass, its read position and the work left for the parallel
// round at its end.
struct PlyFileImpl::BinaryPass {
  std::vector<std::vector<PropertyLookup>> lookups;
  const uint8_t* data;
  size_t size;
  size_t pos;
  bool firstPass;
  DeferredFills deferred;
  std::atomic<bool> guessFailed{false};
};

void PlyFileImpl::ParseDataBinary(MemoryStream& stream, bool firstPass) {
  if (!IsBinary) throw PlyError("ParseDataBinary only support parse binary data");
  BinaryPass pass{MakePropertyLookupTable(),
                  stream.Data(),
                  stream.Size(),
                  stream.Position(),
                  firstPass,
                  {},
                  {false}};
  const size_t start = pass.pos;
  if (!firstPass) {
    for (const PendingCounts& pending : _pendingCounts) {
      pass.deferred.AddTask(
          [pending] { pending.property->ListCounts.assign(pending.rows, pending.count); });
    }
    _pendingCounts.clear();
  }

  for (size_t e = 0; e < _elements.size(); ++e) {
    const PlyElement& element = _elements[e];
    if (RowsOf(element) == 0 || element.Properties.empty()) continue;
    bool hasList = false;
    size_t rowSize = 0;
    for (size_t i = 0; i < element.Properties.size(); ++i) {
      const PlyProperty& property = element.Properties[i];
      if (property.PropertyType == Type::INVALID ||
          (property.IsList && PlyHelper::Stride(property.ListType) == 0)) {
        throw PlyError("invalid ply property");
      }
      hasList = hasList || property.IsList;
      rowSize += static_cast<size_t>(pass.lookups[e][i].PropStride);
    }
    if (!hasList) {
      ReadFixedRows(pass, e, rowSize);
    } else if (element.Properties.size() == 1 &&
               PlyHelper::Stride(element.Properties[0].ListType) == 1) {
      // The common face element: a single list with a one-byte count.
      if (!ReadUniformLists(pass, e)) ReadByteCountLists(pass, e);
    } else {
      ReadListRows(pass, e);
    }
  }
  pass.deferred.Run();
  if (pass.guessFailed.load() && !firstPass) {
    throw UniformGuessFailed{};
  }
  stream.SetPosition(firstPass ? start : pass.pos);
}

// Rows without lists: one bounds check for the whole element, then the rows unpacked a
// block at a time, in parallel where the element is large and nobody waits for a prefix.
void PlyFileImpl::ReadFixedRows(BinaryPass& pass, size_t e, size_t rowSize) {
  const PlyElement& element = _elements[e];
  const std::vector<PropertyLookup>& lk = pass.lookups[e];
  const size_t rows = RowsOf(element);
  if (SatMul(rows, rowSize) > pass.size - pass.pos) {  // rowSize > 0: no INVALID types here
    ThrowTruncated(element, (pass.size - pass.pos) / rowSize);
  }
  if (pass.firstPass) {
    for (const PropertyLookup& lookup : lk) {
      if (!lookup.Skip) {
        lookup.Helper->Cursor.TotalSizeBytes += static_cast<int64_t>(rows) * lookup.PropStride;
      }
    }
    pass.pos += rows * rowSize;
    return;
  }
  RowPlan plan = PlanRow(lk, IsBigEndian);
  std::vector<GroupSpan>& groups = plan.groups;
  std::vector<uint8_t*> bases(groups.size());
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].helper->Sunk) continue;
    bases[g] = EnsureRoom(*groups[g].helper, static_cast<uint64_t>(rows) * groups[g].rowBytes);
  }
  const size_t blockRows = std::max<size_t>(1, kBlockBytes / rowSize);
  const uint8_t* const first = pass.data + pass.pos;
  const auto fillBlock = [first, rowSize, copies = plan.copies, groups, bases](size_t r0,
                                                                               size_t n) {
    const uint8_t* src = first + r0 * rowSize;
    for (const RowCopy& copy : copies) {
      ParsingHelper& helper = *groups[copy.group].helper;
      if (helper.Sunk) {
        helper.Data->Sink->Rows(src + copy.srcOffset, rowSize, r0, n);
        continue;
      }
      const size_t rb = groups[copy.group].rowBytes;
      Gather(src + copy.srcOffset, rowSize, bases[copy.group] + r0 * rb + copy.dstOffset, rb,
             copy.len, n, copy.swap);
    }
  };
  // Blocks are independent unless a group wants to hear of its filled prefix.
  bool ordered = false;
  for (const GroupSpan& group : groups) {
    ordered = ordered || (!group.helper->Sunk && group.helper->Data->OnFilled);
  }
  bool inOrder = true;  // every group sunk, each taking its rows in order
  std::vector<size_t> after;
  for (const GroupSpan& group : groups) {
    inOrder = inOrder && group.helper->Sunk && !group.helper->ByRanges;
    if (group.helper->SizeLater) {
      if (ordered) {
        group.helper->Data->Sink->Prepare(true);  // filled below, on this thread
      } else {
        after.push_back(pass.deferred.AddSizing(group.helper->Data->Sink));
      }
    }
  }
  if (inOrder && rows * rowSize >= kParallelBytes) {
    for (const RowCopy& copy : plan.copies) {
      pass.deferred.Add(rows, rows, {},
                        [sink = groups[copy.group].helper->Data->Sink, src = first + copy.srcOffset,
                         rowSize, blockRows](size_t begin, size_t end) {
                          for (size_t r0 = begin; r0 < end; r0 += blockRows) {
                            sink->Rows(src + r0 * rowSize, rowSize, r0,
                                       std::min(blockRows, end - r0));
                          }
                        });
    }
  } else if (!ordered && rows * rowSize >= kParallelBytes) {
    pass.deferred.Add(rows, blockRows, std::move(after),
                      [fillBlock, blockRows](size_t begin, size_t end) {
                        for (size_t r0 = begin; r0 < end; r0 += blockRows) {
                          fillBlock(r0, std::min(blockRows, end - r0));
                        }
                      });
    for (GroupSpan& group : groups) {
      if (!group.helper->Sunk) {
        group.helper->Cursor.ByteOffset += static_cast<int64_t>(rows * group.rowBytes);
      }
    }
  } else {
    for (size_t r0 = 0; r0 < rows; r0 += blockRows) {
      const size_t n = std::min(blockRows, rows - r0);
      fillBlock(r0, n);
      for (GroupSpan& group : groups) {
        if (group.helper->Sunk) continue;
        group.helper->Cursor.ByteOffset += static_cast<int64_t>(n * group.rowBytes);
        NotifyFilled(*group.helper);
      }
    }
  }
  pass.pos += rows * rowSize;
}

// Faces are nearly always all triangles: when every row has the first row's count the
// rows have a fixed layout and are copied like scalar rows. False when they do not (or
// the data is empty): the caller walks them row by row.
bool PlyFileImpl::ReadUniformLists(BinaryPass& pass, size_t e) {
  PlyElement& element = _elements[e];
  PlyProperty& property = element.Properties[0];
  const PropertyLookup& lookup = pass.lookups[e][0];
  const size_t rows = RowsOf(element);
  const size_t stride = static_cast<size_t>(lookup.PropStride);
  const bool firstPass = pass.firstPass;
  if (pass.pos >= pass.size) return false;
  const size_t first = pass.data[pass.pos];
  const size_t rowBytes = 1 + first * stride;
  bool uniform = SatMul(rows, rowBytes) <= pass.size - pass.pos;
  const uint8_t* counts = pass.data + pass.pos;
  const bool known =
      !firstPass && e < _uniformListCount.size() && _uniformListCount[e] == static_cast<int>(first);
  // Counts still to be checked while copying (the counting pass only guessed).
  const int verify = known && _guessUniform ? static_cast<int>(first) : -1;
  if (uniform && !known && !(firstPass && _guessUniform)) {
    uniform = AllRowsCount(counts, rows, rowBytes, static_cast<unsigned>(first));
  }
  if (firstPass && e < _uniformListCount.size()) {
    _uniformListCount[e] = uniform ? static_cast<int>(first) : -1;
    _guessed = _guessed || (uniform && _guessUniform);
  }
  if (!uniform) return false;
  const size_t itemBytes = first * stride;
  // Rows that are not copied are still checked before the next element is placed.
  if (verify >= 0 && (lookup.Skip || itemBytes == 0) &&
      !SameCounts(counts, rowBytes, rows, static_cast<unsigned>(verify))) {
    throw UniformGuessFailed{};
  }
  if (firstPass && !lookup.Skip) {
    if (RecordListCounts && _guessUniform && rows * rowBytes >= kParallelBytes) {
      // Written in the filling round, beside the rows.
      _pendingCounts.push_back({&property, rows, static_cast<int32_t>(first)});
    } else if (RecordListCounts) {
      property.ListCounts.assign(rows, static_cast<int32_t>(first));
    }
    lookup.Helper->Cursor.TotalSizeBytes += static_cast<int64_t>(rows * itemBytes);
  } else if (!firstPass && !lookup.Skip && itemBytes > 0) {
    CopyUniformLists(pass, *lookup.Helper, stride, rows, rowBytes, verify);
  }
  pass.pos += rows * rowBytes;
  return true;
}

// Uniform list rows into the group's buffer or its sink; `verify` >= 0: every row's
// count is checked against it on the way.
void PlyFileImpl::CopyUniformLists(BinaryPass& pass, ParsingHelper& helper, size_t stride,
                                   size_t rows, size_t rowBytes, int verify) {
  const uint8_t* const counts = pass.data + pass.pos;
  const size_t itemBytes = rowBytes - 1;
  const size_t blockRows = std::max<size_t>(1, kBlockBytes / rowBytes);
  if (helper.Sunk) {
    const auto sinkRange = [sink = helper.Data->Sink, values = counts + 1, rowBytes, blockRows,
                            verify, failed = &pass.guessFailed](size_t begin, size_t end) {
      for (size_t r0 = begin; r0 < end; r0 += blockRows) {
        const size_t n = std::min(blockRows, end - r0);
        const uint8_t* row = values + r0 * rowBytes;
        if (verify >= 0 && !SameCounts(row - 1, rowBytes, n, static_cast<unsigned>(verify))) {
          failed->store(true, std::memory_order_relaxed);
          return;
        }
        sink->Rows(row, rowBytes, r0, n);
      }
    };
    if (helper.SizeLater) {
      pass.deferred.Add(rows, blockRows, {pass.deferred.AddSizing(helper.Data->Sink)}, sinkRange);
    } else if (rows * rowBytes >= kParallelBytes) {
      pass.deferred.Add(rows, rows, {}, sinkRange);  // one sink in order
    } else {
      sinkRange(0, rows);
    }
    return;
  }
  const int swap = IsBigEndian && helper.Uniform ? static_cast<int>(stride) : 0;
  uint8_t* dst = EnsureRoom(helper, static_cast<uint64_t>(rows) * itemBytes);
  for (size_t r0 = 0; r0 < rows; r0 += blockRows) {
    const size_t n = std::min(blockRows, rows - r0);
    if (verify >= 0 &&
        !SameCounts(counts + r0 * rowBytes, rowBytes, n, static_cast<unsigned>(verify))) {
      throw UniformGuessFailed{};
    }
    Gather(counts + r0 * rowBytes + 1, rowBytes, dst + r0 * itemBytes, itemBytes, itemBytes, n,
           swap);
    helper.Cursor.ByteOffset += static_cast<int64_t>(n * itemBytes);
    NotifyFilled(helper);
  }
}

// A lone list with one-byte counts whose rows differ: counted, skipped or copied row by
// row.
void PlyFileImpl::ReadByteCountLists(BinaryPass& pass, size_t e) {
  PlyElement& element = _elements[e];
  PlyProperty& property = element.Properties[0];
  const PropertyLookup& lookup = pass.lookups[e][0];
  const size_t rows = RowsOf(element);
  const size_t stride = static_cast<size_t>(lookup.PropStride);
  const uint8_t* const data = pass.data;
  const size_t size = pass.size;
  size_t& pos = pass.pos;
  if (pass.firstPass || lookup.Skip) {
    const bool record = pass.firstPass && !lookup.Skip;
    const bool counts = record && RecordListCounts;
    if (counts) property.ListCounts.reserve(rows);
    int64_t total = 0;
    for (size_t r = 0; r < rows; ++r) {
      if (pos >= size) ThrowTruncated(element, r);
      const size_t count = data[pos];
      const size_t bytes = count * stride;
      if (bytes + 1 > size - pos) ThrowTruncated(element, r);
      pos += 1 + bytes;
      total += static_cast<int64_t>(bytes);
      if (counts) property.ListCounts.push_back(static_cast<int32_t>(count));
    }
    if (record) lookup.Helper->Cursor.TotalSizeBytes += total;
    return;
  }
  ParsingHelper& helper = *lookup.Helper;
  // A sink was offered these rows only because the counting pass found them uniform.
  if (helper.Sunk) throw PlyError("list rows changed between the passes of one read");
  const int swap = IsBigEndian && helper.Uniform ? static_cast<int>(stride) : 0;
  const bool growable = helper.Growable;
  uint8_t* dst = EnsureRoom(helper, 0);
  uint8_t* dstEnd = helper.Data->Buffer.Get().data() + helper.Data->Buffer.SizeBytes();
  for (size_t r = 0; r < rows; ++r) {
    if (pos >= size) ThrowTruncated(element, r);
    const size_t count = data[pos];
    const size_t bytes = count * stride;
    if (bytes + 1 > size - pos) ThrowTruncated(element, r);
    if (bytes > static_cast<size_t>(dstEnd - dst)) {
      if (!growable) throw PlyError("the buffer of a requested group is too small");
      helper.Cursor.ByteOffset = dst - helper.Data->Buffer.Get().data();
      dst = EnsureRoom(helper, bytes);
      dstEnd = helper.Data->Buffer.Get().data() + helper.Data->Buffer.SizeBytes();
    }
    const uint8_t* src = data + pos + 1;
    if (swap == 0 && bytes == 12) {
      std::memcpy(dst, src, 12);
    } else {
      CopyValues(dst, src, bytes, swap);
    }
    dst += bytes;
    pos += 1 + bytes;
    if ((r + 1) % kNotifyRows == 0) {
      helper.Cursor.ByteOffset = dst - helper.Data->Buffer.Get().data();
      NotifyFilled(helper);
    }
  }
  helper.Cursor.ByteOffset = dst - helper.Data->Buffer.Get().data();
  NotifyFilled(helper);
}

// Any other rows with lists: each row walked property by property.
void PlyFileImpl::ReadListRows(BinaryPass& pass, size_t e) {
  PlyElement& element = _elements[e];
  const std::vector<PropertyLookup>& lk = pass.lookups[e];
  const size_t rows = RowsOf(element);
  const bool firstPass = pass.firstPass;
  const uint8_t* const data = pass.data;
  const size_t size = pass.size;
  size_t& pos = pass.pos;
  auto need = [&](size_t bytes, size_t row) {
    if (bytes > size - pos) ThrowTruncated(element, row);
  };
  auto readCount = [&](const PlyProperty& property, size_t row) -> int64_t {
    const size_t width = static_cast<size_t>(PlyHelper::Stride(property.ListType));
    need(width, row);
    const uint8_t* p = data + pos;
    pos += width;
    switch (width) {
      case 1:
        return p[0];
      case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        if (IsBigEndian) v = static_cast<uint16_t>((v >> 8) | (v << 8));
        return v;
      }
      default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        if (IsBigEndian) v = __builtin_bswap32(v);
        return static_cast<int32_t>(v);
      }
    }
  };

  for (size_t i = 0; i < element.Properties.size(); ++i) {
    if (firstPass && RecordListCounts && !lk[i].Skip && element.Properties[i].IsList) {
      element.Properties[i].ListCounts.reserve(rows);
    }
  }
  for (size_t r = 0; r < rows; ++r) {
    for (size_t i = 0; i < element.Properties.size(); ++i) {
      PlyProperty& property = element.Properties[i];
      const PropertyLookup& lookup = lk[i];
      const size_t stride = static_cast<size_t>(lookup.PropStride);
      size_t bytes = stride;
      if (property.IsList) {
        const int64_t count = readCount(property, r);
        if (count < 0) ThrowNegativeCount(element, property, r, count);
        bytes = static_cast<size_t>(count) * stride;
        if (firstPass && RecordListCounts && !lookup.Skip) {
          property.ListCounts.push_back(static_cast<int32_t>(count));
        }
      }
      need(bytes, r);
      if (!lookup.Skip) {
        ParsingHelper& helper = *lookup.Helper;
        if (firstPass) {
          helper.Cursor.TotalSizeBytes += static_cast<int64_t>(bytes);
        } else {
          uint8_t* dst = EnsureRoom(helper, bytes);
          CopyValues(dst, data + pos, bytes,
                     IsBigEndian && helper.Uniform ? static_cast<int>(stride) : 0);
          helper.Cursor.ByteOffset += static_cast<int64_t>(bytes);
        }
      }
      pos += bytes;
    }
    if (!firstPass && (r + 1) % kNotifyRows == 0) {
      for (const PropertyLookup& lookup : lk) {
        if (!lookup.Skip) NotifyFilled(*lookup.Helper);
      }
    }
  }
  if (!firstPass) {
    for (const PropertyLookup& lookup : lk) {
      if (!lookup.Skip) NotifyFilled(*lookup.Helper);
    }
  }
}

}  // namespace Orvanta::Common
