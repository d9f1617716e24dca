#pragma once
// Byte-level helpers shared by the binary and text data passes of PlyFileImpl: copies
// with byte swaps, size arithmetic, the errors both passes raise, and growing a group's
// buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "import/ply/ply_file_impl.h"

namespace Orvanta::Common::PlyDetail {

// Rows are unpacked in blocks of about this many source bytes, so each block is read
// from memory once for all groups and handed to OnFilled while it is in cache.
constexpr size_t kBlockBytes = 32 * 1024;
constexpr size_t kNotifyRows = 4096;
// Text elements of at least twice this many rows are parsed in pieces of this many.
constexpr size_t kMarkRows = 2048;
// Elements of at least this many bytes are shared out among the import threads.
constexpr size_t kParallelBytes = 128 * 1024;
// Elements of at least this many bytes go to their sinks in ranges of rows.
constexpr uint64_t kRangesBytes = 4 * 1024 * 1024;

template <int W>
inline void SwapValue(uint8_t* dst, const uint8_t* src) {
  if constexpr (W == 2) {
    uint16_t v;
    std::memcpy(&v, src, 2);
    v = static_cast<uint16_t>((v >> 8) | (v << 8));
    std::memcpy(dst, &v, 2);
  } else if constexpr (W == 4) {
    uint32_t v;
    std::memcpy(&v, src, 4);
    v = __builtin_bswap32(v);
    std::memcpy(dst, &v, 4);
  } else {
    uint64_t v;
    std::memcpy(&v, src, 8);
    v = __builtin_bswap64(v);
    std::memcpy(dst, &v, 8);
  }
}

// Copies `len` bytes (whole values of `width` bytes, swapped when swap is set).
template <int W>
inline void CopySwapped(uint8_t* dst, const uint8_t* src, size_t len) {
  for (size_t k = 0; k + W <= len; k += W) SwapValue<W>(dst + k, src + k);
}

inline void CopyValues(uint8_t* dst, const uint8_t* src, size_t len, int swapWidth) {
  switch (swapWidth) {
    case 2:
      CopySwapped<2>(dst, src, len);
      break;
    case 4:
      CopySwapped<4>(dst, src, len);
      break;
    case 8:
      CopySwapped<8>(dst, src, len);
      break;
    default:
      if (len > 0) std::memcpy(dst, src, len);
  }
}

// One strided copy: `len` bytes of each of `rows` rows.
void Gather(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, size_t len,
            size_t rows, int swapWidth);

inline uint64_t SatMul(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) {
    return std::numeric_limits<uint64_t>::max();
  }
  return a * b;
}

inline size_t RowsOf(const PlyElement& element) {
  return element.Size > 0 ? static_cast<size_t>(element.Size) : 0;
}

[[noreturn]] void ThrowTruncated(const PlyElement& element, size_t row);
[[noreturn]] void ThrowNegativeCount(const PlyElement& element, const PlyProperty& property,
                                     size_t row, int64_t count);

// True when the count byte of each of `rows` rows, `rowBytes` apart, is `expected`.
inline bool SameCounts(const uint8_t* counts, size_t rowBytes, size_t rows, unsigned expected) {
  for (size_t r0 = 0; r0 < rows; r0 += 1024) {
    const size_t r1 = std::min(rows, r0 + 1024);
    unsigned diff = 0;
    for (size_t r = r0; r < r1; ++r) diff |= counts[r * rowBytes] ^ expected;
    if (diff != 0) return false;
  }
  return true;
}

// The filling pass met a list row whose count differs from the first row's.
struct UniformGuessFailed {};

// Room for `bytes` more at the group's cursor; a buffer sized from a hint grows (doubling),
// a counted one must already fit.
uint8_t* EnsureRoom(PlyFileImpl::ParsingHelper& helper, uint64_t bytes);

}  // namespace Orvanta::Common::PlyDetail
