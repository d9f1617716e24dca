#pragma once
// Result arrays of large meshes: allocated so that the kernel may back them with huge
// pages, which cuts the page faults of first touch (the main cost of a fresh array).
#include <cstddef>
#include <cstdint>
#include <vector>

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

}  // namespace Orvanta::Common
