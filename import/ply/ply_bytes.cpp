/*
 * Copies columns of bytes between row layouts, raises the errors for short data and negative list
 * counts, and makes room in a group's buffer. Gather picks a loop whose row length is a
 * compile-time constant when the length is a common one, and otherwise goes row by row through
 * memcpy or CopyValues. EnsureRoom works from the group's cursor but does not move it, so a caller
 * writes at the returned pointer and then advances ByteOffset itself.
 */
#include "import/ply/ply_bytes.h"

#include <string>

#include "import/import_error.h"

namespace Orvanta::Common::PlyDetail {
namespace {

template <size_t L>
void GatherFixed(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride,
                 size_t rows) {
  for (size_t r = 0; r < rows; ++r) {
    std::memcpy(dst, src, L);
    src += srcStride;
    dst += dstStride;
  }
}

// L must be a multiple of W; otherwise the last step would write past the L bytes of the row.
template <size_t L, int W>
void GatherFixedSwapped(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride,
                        size_t rows) {
  for (size_t r = 0; r < rows; ++r) {
    for (size_t k = 0; k < L; k += W) SwapValue<W>(dst + k, src + k);
    src += srcStride;
    dst += dstStride;
  }
}

}  // namespace

void Gather(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, size_t len,
            size_t rows, int swapWidth) {
  if (swapWidth <= 1) {
    // Rows without gaps on both sides form one block: 1000 rows of 12 bytes become a single copy
    // of 12000.
    if (len == srcStride && len == dstStride) {
      std::memcpy(dst, src, len * rows);
      return;
    }
    switch (len) {
      case 1:
        return GatherFixed<1>(src, srcStride, dst, dstStride, rows);
      case 2:
        return GatherFixed<2>(src, srcStride, dst, dstStride, rows);
      case 3:
        return GatherFixed<3>(src, srcStride, dst, dstStride, rows);
      case 4:
        return GatherFixed<4>(src, srcStride, dst, dstStride, rows);
      case 8:
        return GatherFixed<8>(src, srcStride, dst, dstStride, rows);
      case 12:
        return GatherFixed<12>(src, srcStride, dst, dstStride, rows);
      case 16:
        return GatherFixed<16>(src, srcStride, dst, dstStride, rows);
      case 24:
        return GatherFixed<24>(src, srcStride, dst, dstStride, rows);
      default:
        for (size_t r = 0; r < rows; ++r)
          std::memcpy(dst + r * dstStride, src + r * srcStride, len);
        return;
    }
  }
  if (swapWidth == 4) {
    switch (len) {
      case 4:
        return GatherFixedSwapped<4, 4>(src, srcStride, dst, dstStride, rows);
      case 8:
        return GatherFixedSwapped<8, 4>(src, srcStride, dst, dstStride, rows);
      case 12:
        return GatherFixedSwapped<12, 4>(src, srcStride, dst, dstStride, rows);
      case 16:
        return GatherFixedSwapped<16, 4>(src, srcStride, dst, dstStride, rows);
      default:
        break;
    }
  } else if (swapWidth == 8 && len == 24) {
    return GatherFixedSwapped<24, 8>(src, srcStride, dst, dstStride, rows);
  }
  // Takes the swaps that have no fixed loop, such as those of two-byte values.
  for (size_t r = 0; r < rows; ++r) {
    CopyValues(dst + r * dstStride, src + r * srcStride, len, swapWidth);
  }
}

void ThrowTruncated(const PlyElement& element, size_t row) {
  throw TruncatedDataError("ply data ends early: element '" + element.Name + "' row " +
                           std::to_string(row) + " of " + std::to_string(element.Size) +
                           " is incomplete");
}

void ThrowNegativeCount(const PlyElement& element, const PlyProperty& property, size_t row,
                        int64_t count) {
  throw CorruptDataError("ply list count is negative: " + std::to_string(count) + " in '" +
                         element.Name + "." + property.Name + "' row " + std::to_string(row));
}

uint8_t* EnsureRoom(PlyFileImpl::ParsingHelper& helper, uint64_t bytes) {
  Buffer& buffer = helper.Data->Buffer;
  const uint64_t end = static_cast<uint64_t>(helper.Cursor.ByteOffset) + bytes;
  if (end > buffer.SizeBytes()) {
    if (!helper.Growable) throw PlyError("the buffer of a requested group is too small");
    // Doubling keeps the number of copies low. With 90 of 100 bytes filled and 20 more wanted, the
    // new size is max(110, 200) = 200.
    Buffer bigger(static_cast<size_t>(std::max<uint64_t>(end, 2 * buffer.SizeBytes())));
    if (buffer.SizeBytes() > 0) {
      std::memcpy(bigger.Get().data(), buffer.Get().data(), buffer.SizeBytes());
    }
    buffer = std::move(bigger);
    helper.Grown = true;
  }
  // Valid only until the next growth replaces the buffer.
  return buffer.Get().data() + helper.Cursor.ByteOffset;
}

}  // namespace Orvanta::Common::PlyDetail
