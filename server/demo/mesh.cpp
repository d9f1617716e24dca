/*
 * Extracts a closed triangle mesh from a scalar field, and paints and measures meshes. Polygonize
 * sweeps the grid along z, holding two layers of field values and two of cell vertex indices that
 * swap after each step, so its grid memory grows with one slice and not with the volume. Normals
 * follow after the sweep, because they are sampled from the field at the finished vertices. Volume
 * relies on the outward winding that the sweep gives its triangles, while Diameters looks at the
 * vertices alone.
 */
#include "server/demo/mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "server/demo/noise.h"

namespace Orvanta::Server::Demo {

// The mesh must have at least one vertex, since the box starts from the first one.
Box Mesh::Bounds() const {
  Box b{positions.front(), positions.front()};
  for (const Vec3& p : positions) b = {Min(b.min, p), Max(b.max, p)};
  return b;
}

double Mesh::Volume() const {
  double v = 0;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const Vec3& a = positions[triangles[i]];
    const Vec3& b = positions[triangles[i + 1]];
    const Vec3& c = positions[triangles[i + 2]];
    // Six times the signed volume of the tetrahedron between the origin and the triangle.
    // Triangles facing the origin count negative, so on a closed mesh the parts outside the body
    // cancel wherever the origin lies.
    v += static_cast<double>(Dot(a, Cross(b, c)));
  }
  return v / 6.0;
}

void Mesh::Append(const Mesh& other) {
  // Taken before the insert, as it is the offset that moves the other mesh's indices past the
  // vertices already here. Normals and colours stay aligned with the positions only if both meshes
  // carry them or both lack them.
  const auto base = static_cast<uint32_t>(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  for (uint32_t index : other.triangles) triangles.push_back(base + index);
}

namespace {

// One layer of field values, (nx × ny) points at z = z0 + k·cell.
void EvaluateLayer(const Field& field, const Vec3& origin, float cell, int nx, int ny, int k,
                   std::vector<float>& out, int threads) {
  out.resize(static_cast<size_t>(nx) * static_cast<size_t>(ny));
  auto rows = [&](int from, int to) {
    for (int j = from; j < to; ++j)
      for (int i = 0; i < nx; ++i)
        out[static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i)] =
            field(origin + Vec3(static_cast<float>(i) * cell, static_cast<float>(j) * cell,
                                static_cast<float>(k) * cell));
  };
  // For few rows, starting threads is not worth it. Otherwise the field is called from several
  // threads at once and must allow that; each thread writes its own rows, so no lock is needed.
  if (threads <= 1 || ny < 16) {
    rows(0, ny);
    return;
  }
  std::vector<std::thread> pool;
  // Rounded up so that no row is left over. Late threads may then get nothing: 17 rows on 16
  // threads give a step of 2, and thread 9 would start at row 18, which the from < to test drops.
  const int step = (ny + threads - 1) / threads;
  for (int t = 0; t < threads; ++t) {
    const int from = t * step, to = std::min(ny, from + step);
    if (from < to) pool.emplace_back(rows, from, to);
  }
  for (auto& th : pool) th.join();
}

}  // namespace

Mesh Polygonize(const Field& field, const Box& bounds, float cell, int threads) {
  const Vec3 size = bounds.Size();
  // Points, not cells: a size of 10 with cell 4 needs 3 cells and so 4 points, reaching 12. At
  // least 3 points per axis leave one that is not on the border.
  const int nx = std::max(3, static_cast<int>(std::ceil(size.x / cell)) + 1);
  const int ny = std::max(3, static_cast<int>(std::ceil(size.y / cell)) + 1);
  const int nz = std::max(3, static_cast<int>(std::ceil(size.z / cell)) + 1);
  const Vec3 origin = bounds.min;
  const size_t layer = static_cast<size_t>(nx) * static_cast<size_t>(ny);
  auto at = [nx](int i, int j) {
    return static_cast<size_t>(j) * static_cast<size_t>(nx) + static_cast<size_t>(i);
  };

  Mesh mesh;
  std::vector<float> v0, v1;  // point layers k and k + 1
  EvaluateLayer(field, origin, cell, nx, ny, 0, v0, threads);
  // Vertex index per cell of the previous and the current cell layer (-1: none).
  std::vector<int64_t> cellsPrev(layer, -1), cellsCur(layer, -1);

  // Bit 0 of the corner number is x, bit 1 is y and bit 2 is z. The edge table below uses these
  // numbers, with four edges along x, then four along y, then four along z.
  static constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  static constexpr int kEdge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                       {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

  auto emitQuad = [&](int64_t a, int64_t b, int64_t c, int64_t d, bool flip) {
    if (a < 0 || b < 0 || c < 0 || d < 0) return;
    // Exchanging two opposite corners reverses the winding. Callers list the corners so that the
    // quad faces the positive axis direction, which is outward when the edge starts inside; they
    // ask for a flip when it starts outside.
    if (flip) std::swap(b, d);
    const auto ia = static_cast<uint32_t>(a), ib = static_cast<uint32_t>(b),
               ic = static_cast<uint32_t>(c), id = static_cast<uint32_t>(d);
    const Vec3 &pa = mesh.positions[ia], &pb = mesh.positions[ib], &pc = mesh.positions[ic],
               &pd = mesh.positions[id];
    // Split along the shorter diagonal.
    if (Dot(pa - pc, pa - pc) <= Dot(pb - pd, pb - pd)) {
      mesh.triangles.insert(mesh.triangles.end(), {ia, ib, ic, ia, ic, id});
    } else {
      mesh.triangles.insert(mesh.triangles.end(), {ia, ib, id, ib, ic, id});
    }
  };

  // The grid's outer points must all lie outside, or the surface would be cut open.
  auto checkBorder = [&](const std::vector<float>& values, bool wholeLayer) {
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        if ((wholeLayer || i == 0 || j == 0 || i == nx - 1 || j == ny - 1) && values[at(i, j)] < 0)
          throw std::logic_error("surface leaves its bounds");
  };
  checkBorder(v0, true);
  for (int k = 0; k + 1 < nz; ++k) {
    EvaluateLayer(field, origin, cell, nx, ny, k + 1, v1, threads);
    checkBorder(v1, k + 2 == nz);
    // After the swap this buffer still holds the indices of cell layer k - 2, which must not be
    // taken for vertices of this layer.
    std::fill(cellsCur.begin(), cellsCur.end(), -1);
    // Vertices of cell layer k.
    for (int j = 0; j + 1 < ny; ++j) {
      for (int i = 0; i + 1 < nx; ++i) {
        float value[8];
        int inside = 0;
        for (int c = 0; c < 8; ++c) {
          const std::vector<float>& src = kCorner[c][2] ? v1 : v0;
          value[c] = src[at(i + kCorner[c][0], j + kCorner[c][1])];
          inside += value[c] < 0 ? 1 : 0;
        }
        // Corners all on one side mean no surface here. With mixed corners at least one edge
        // changes sign, so the division by crossings below is never by zero.
        if (inside == 0 || inside == 8) continue;
        Vec3 sum;
        int crossings = 0;
        for (const auto& e : kEdge) {
          const float a = value[e[0]], b = value[e[1]];
          if ((a < 0) == (b < 0)) continue;
          // Zero of the linear interpolation along the edge: a = -1 and b = 3 give t = 0.25. The
          // signs differ, so a - b is not zero.
          const float t = a / (a - b);
          const Vec3 pa(static_cast<float>(kCorner[e[0]][0]), static_cast<float>(kCorner[e[0]][1]),
                        static_cast<float>(kCorner[e[0]][2]));
          const Vec3 pb(static_cast<float>(kCorner[e[1]][0]), static_cast<float>(kCorner[e[1]][1]),
                        static_cast<float>(kCorner[e[1]][2]));
          sum += Lerp(pa, pb, t);
          ++crossings;
        }
        // The vertex is the mean of the edge crossings, in cell units from 0 to 1, and thus stays
        // inside its own cell.
        const Vec3 local = sum / static_cast<float>(crossings);
        const Vec3 p =
            origin +
            (Vec3(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)) + local) *
                cell;
        cellsCur[at(i, j)] = static_cast<int64_t>(mesh.positions.size());
        mesh.positions.push_back(p);
      }
    }
    // Quads of the grid edges of point layer k (x and y edges: cell layers k-1, k) and
    // of the z edges between point layers k and k+1 (cell layer k).
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        const float here = v0[at(i, j)];
        // A quad needs all four cells around its edge, so edges on the grid's border are left out.
        // That opens no hole, because checkBorder has made sure that both ends of such edges lie
        // outside.
        if (k > 0 && i + 1 < nx && j > 0 && j + 1 < ny) {
          const float next = v0[at(i + 1, j)];
          if ((here < 0) != (next < 0))
            emitQuad(cellsPrev[at(i, j - 1)], cellsPrev[at(i, j)], cellsCur[at(i, j)],
                     cellsCur[at(i, j - 1)], !(here < 0));
        }
        if (k > 0 && j + 1 < ny && i > 0 && i + 1 < nx) {
          const float next = v0[at(i, j + 1)];
          if ((here < 0) != (next < 0))
            emitQuad(cellsPrev[at(i - 1, j)], cellsCur[at(i - 1, j)], cellsCur[at(i, j)],
                     cellsPrev[at(i, j)], !(here < 0));
        }
        if (i > 0 && j > 0 && i + 1 < nx && j + 1 < ny) {
          const float next = v1[at(i, j)];
          if ((here < 0) != (next < 0))
            emitQuad(cellsCur[at(i - 1, j - 1)], cellsCur[at(i, j - 1)], cellsCur[at(i, j)],
                     cellsCur[at(i - 1, j)], !(here < 0));
        }
      }
    }
    // Layer k + 1 becomes layer k of the next step, so each layer is evaluated only once. The old
    // buffers are reused and overwritten.
    std::swap(v0, v1);
    std::swap(cellsPrev, cellsCur);
  }

  // Normals from the gradient of the field.
  mesh.normals.resize(mesh.positions.size());
  // Central differences over half a cell to each side. Dividing by 2h is not needed because the
  // result is normalised, and since the field grows outwards the normal points out of the body.
  const float h = cell * 0.5f;
  auto normals = [&](size_t from, size_t to) {
    for (size_t n = from; n < to; ++n) {
      const Vec3& p = mesh.positions[n];
      const Vec3 g(field(p + Vec3(h, 0, 0)) - field(p - Vec3(h, 0, 0)),
                   field(p + Vec3(0, h, 0)) - field(p - Vec3(0, h, 0)),
                   field(p + Vec3(0, 0, h)) - field(p - Vec3(0, 0, h)));
      mesh.normals[n] = Normalize(g);
    }
  };
  const size_t count = mesh.positions.size();
  // The normals were resized beforehand and each thread fills its own index range, so the threads
  // share no element they write.
  if (threads <= 1 || count < 4096) {
    normals(0, count);
  } else {
    std::vector<std::thread> pool;
    const size_t step = (count + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
    for (size_t from = 0; from < count; from += step)
      pool.emplace_back(normals, from, std::min(count, from + step));
    for (auto& th : pool) th.join();
  }
  return mesh;
}

void Paint(Mesh& mesh, const Rgba& base, uint64_t seed, float variation) {
  const Noise noise(seed);
  mesh.colors.resize(mesh.positions.size());
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    // The factor 0.05 makes one noise cell span 20 mm. With a variation of 0.08 a channel of 200
    // stays between about 184 and 216; alpha keeps its base value.
    const float f = 1.0f + variation * noise.Fbm(mesh.positions[i] * 0.05f, 2);
    Rgba c = base;
    for (int ch = 0; ch < 3; ++ch)
      c[static_cast<size_t>(ch)] = static_cast<uint8_t>(
          std::clamp(static_cast<float>(base[static_cast<size_t>(ch)]) * f, 0.0f, 255.0f));
    mesh.colors[i] = c;
  }
}

std::array<float, 2> Diameters(const Mesh& mesh) {
  Vec3 mean;
  for (const Vec3& p : mesh.positions) mean += p;
  mean = mean / static_cast<float>(mesh.positions.size());
  // Sums of products, not divided by the vertex count, as a common scale does not change the axes.
  // The mean above needs a mesh that is not empty.
  double c[3][3] = {};
  for (const Vec3& p : mesh.positions) {
    const Vec3 d = p - mean;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) c[a][b] += static_cast<double>(d[a]) * static_cast<double>(d[b]);
  }
  // Power iteration for the main axis, then again in the plane perpendicular to it.
  auto mainAxis = [&](const Vec3* exclude) {
    // A start perpendicular to the main axis would never turn towards it. Having a part along x, y
    // and z avoids that for shapes aligned with the coordinate axes.
    Vec3 v(1, 0.3f, 0.2f);
    for (int it = 0; it < 64; ++it) {
      Vec3 w(static_cast<float>(c[0][0] * v.x + c[0][1] * v.y + c[0][2] * v.z),
             static_cast<float>(c[1][0] * v.x + c[1][1] * v.y + c[1][2] * v.z),
             static_cast<float>(c[2][0] * v.x + c[2][1] * v.y + c[2][2] * v.z));
      // Removed in every round and not just once, because rounding would let the first axis creep
      // back and take over.
      if (exclude) w = w - *exclude * Dot(w, *exclude);
      v = Normalize(w);
    }
    return v;
  };
  const Vec3 first = mainAxis(nullptr);
  const Vec3 second = mainAxis(&first);
  auto extent = [&](const Vec3& axis) {
    float lo = 1e30f, hi = -1e30f;
    for (const Vec3& p : mesh.positions) {
      const float t = Dot(p, axis);
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    return hi - lo;
  };
  return {extent(first), extent(second)};
}

double MaxSliceArea(const Mesh& mesh, int samples) {
  const Box b = mesh.Bounds();
  double best = 0;
  for (int s = 1; s <= samples; ++s) {
    // Dividing by samples + 1 keeps the planes off both ends, where the section shrinks to
    // nothing: 24 samples lie at 1/25 to 24/25 of the height.
    const float z =
        b.min.z + (b.max.z - b.min.z) * static_cast<float>(s) / static_cast<float>(samples + 1);
    // Area of the cut polygon via the shoelace sum of the cut segments (each triangle
    // crossing the plane contributes one oriented segment).
    double area = 0;
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
      Vec3 cut[2];
      int found = 0;
      for (int e = 0; e < 3 && found < 2; ++e) {
        const Vec3& p = mesh.positions[mesh.triangles[i + static_cast<size_t>(e)]];
        const Vec3& q = mesh.positions[mesh.triangles[i + static_cast<size_t>((e + 1) % 3)]];
        // A vertex exactly on the plane counts as above it, so a triangle is cut on two edges or
        // none, and q.z - p.z is not zero here.
        if ((p.z < z) != (q.z < z)) cut[found++] = Lerp(p, q, (z - p.z) / (q.z - p.z));
      }
      if (found < 2) continue;
      // Orientation: the segment runs so that the triangle's inside lies to its left.
      const Vec3& a = mesh.positions[mesh.triangles[i]];
      const Vec3& bb = mesh.positions[mesh.triangles[i + 1]];
      const Vec3& cc = mesh.positions[mesh.triangles[i + 2]];
      const Vec3 n = Cross(bb - a, cc - a);
      Vec3 s0 = cut[0], s1 = cut[1];
      const Vec3 dir = s1 - s0;
      // Outward normal's horizontal part must point right of the segment direction.
      if (dir.x * n.y - dir.y * n.x > 0) std::swap(s0, s1);
      // The terms may come in any order, so the segments need not be chained into loops. Loops
      // around cavities run the other way and subtract their area.
      area += 0.5 * (static_cast<double>(s0.x) * s1.y - static_cast<double>(s1.x) * s0.y);
    }
    best = std::max(best, std::fabs(area));
  }
  return best;
}

}  // namespace Orvanta::Server::Demo
