#pragma once
// Work sharing for the large imports: a few worker threads, started once and kept, so a
// mesh of 50k triangles can use them without paying for thread start-up.
#include <cstddef>
#include <functional>

namespace Orvanta::Common {

// Threads that take part in ParallelFor: the workers plus the caller. At most 8, at most
// the CPUs this process may run on; ORVANTA_IMPORT_THREADS=N (1 = no workers) overrides.
size_t ParallelThreads();

// The calling thread's place among them: 1 .. ParallelThreads() - 1 on a worker, 0 on any
// other thread. Lets a task prefer data it made in an earlier round (it is in its caches).
size_t ParallelWorker();

// Runs task(0) .. task(tasks - 1) on the caller and the workers and returns when all have
// ended. Tasks must not depend on each other's order. The first exception a task throws
// is rethrown here once every started task has ended; tasks not started by then are
// skipped. Calls from inside a task, or while another thread's call is running, run their
// tasks on the calling thread.
void ParallelFor(size_t tasks, const std::function<void(size_t)>& task);

// One step of a short busy wait (the CPU's pause hint).
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Splits [0, count) into about `parts` ranges whose bounds are multiples of `align`
// (except the end) and runs range(begin, end) for each in parallel.
void ParallelRanges(size_t count, size_t parts, size_t align,
                    const std::function<void(size_t begin, size_t end)>& range);

}  // namespace Orvanta::Common
