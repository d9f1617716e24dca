#pragma once
// The viewer's threads (render, rasteriser, import workers) allocate large blocks that
// other threads free. glibc gives each thread a heap of its own, and memory freed into one
// is not used again by the others: a large study's first frame peaked about 30 MB higher.
// With one heap for every thread, freed memory serves whichever thread allocates next.
// Call it first in main, before any thread starts.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Orvanta::Common {

inline void UseOneHeap() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace Orvanta::Common
