/*
 * Converts points and reverses indices in place, over parallel ranges that touch disjoint
 * elements.
 */
#include "import/stl/weld.h"

#include <algorithm>

namespace Orvanta::Common::Stl::Detail {

void FinishMesh(STLResult& mesh, const Importer::Finish& finish, size_t threads) {
  IndexArray& tri = mesh.triangles;
  const size_t points = finish.points ? mesh.vertices.size() : 0, n = tri.size();
  const size_t pairs = finish.reverseWinding ? n / 2 : 0;
  if (points == 0 && pairs == 0) return;
  // With 4 threads, 100000 points and fewer pairs give min(8, 6) = 6 ranges.
  const size_t ranges = std::max<size_t>(1, std::min(2 * threads, std::max(points, pairs) / 16384));
  ParallelFor(ranges, [&](size_t k) {
    const auto share = [&](size_t total) {
      return std::pair{total * k / ranges, total * (k + 1) / ranges};
    };
    const auto [p0, p1] = share(points);
    // Without a converter every share is empty, so the empty function is never called.
    if (p1 > p0) finish.points(mesh.vertices.data() + p0, mesh.normals.data() + p0, p1 - p0);
    const auto [i0, i1] = share(pairs);
    // Of 9 indices, 4 pairs swap and the middle one stays.
    for (size_t i = i0; i < i1; ++i) std::swap(tri[i], tri[n - 1 - i]);
  });
}

}  // namespace Orvanta::Common::Stl::Detail
