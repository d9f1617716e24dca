#pragma once
// Result arrays of large meshes: allocated so that the kernel may back them with huge
// pages, which cuts the page faults of first touch (the main cost of a fresh array).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/parallel/parallel.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Orvanta::Common {

inline void AdviseHugePages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  if (bytes < 2 * kHuge) return;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Reserves room for `capacity` items, advising huge pages before anything touches it.
template <class T, class A>
void ReserveLarge(std::vector<T, A>& array, size_t capacity) {
  array.reserve(capacity);
  AdviseHugePages(array.data(), array.capacity() * sizeof(T));
}

// An array of n items (value-initialised unless its allocator says otherwise), its pages
// advised first.
template <class Array>
Array MakeLarge(size_t n) {
  Array array;
  ReserveLarge(array, n);
  array.resize(n);
  return array;
}

// The page faults of a fresh array cost more than writing it: all threads take them, in
// one round for the reserved capacity of all `arrays`, before one thread fills them.
struct ReservedBytes {
  const void* data;
  size_t bytes;
};
inline void PopulateShared(std::initializer_list<ReservedBytes> arrays, size_t threads) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr uintptr_t kPage = 4096;
  struct Span {
    uintptr_t first;
    size_t bytes;
  };
  std::vector<Span> spans;
  size_t total = 0;
  for (const ReservedBytes& array : arrays) {
    if (array.bytes == 0) continue;
    const uintptr_t first = reinterpret_cast<uintptr_t>(array.data) & ~(kPage - 1);
    const size_t bytes = reinterpret_cast<uintptr_t>(array.data) + array.bytes - first;
    spans.push_back({first, bytes});
    total += bytes;
  }
  if (total < (size_t{8} << 20)) return;
  ParallelRanges(total, threads, size_t{2} << 20, [&](size_t begin, size_t end) {
    // [begin, end) of the spans laid end to end.
    size_t at = 0;
    for (const Span& span : spans) {
      const size_t from = std::max(begin, at), to = std::min(end, at + span.bytes);
      if (from < to) {
        madvise(reinterpret_cast<void*>(span.first + (from - at)), to - from, MADV_POPULATE_WRITE);
      }
      at += span.bytes;
    }
  });
#else
  (void)arrays;
  (void)threads;
#endif
}

// MakeLarge() with the pages populated by all threads first.
template <class Array>
Array MakeLargeShared(size_t n, size_t threads) {
  Array array;
  ReserveLarge(array, n);
  PopulateShared({{array.data(), n * sizeof(typename Array::value_type)}}, threads);
  array.resize(n);
  return array;
}

}  // namespace Orvanta::Common
