#pragma once
// Triangle meshes of the demo and the surface extraction that makes them.
#include <array>
#include <cstdint>
#include <vector>

#include "server/demo/field.h"

namespace Orvanta::Server::Demo {

using Rgba = std::array<uint8_t, 4>;

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Rgba> colors;
  std::vector<uint32_t> triangles;  // three indices per triangle, counter-clockwise outside

  size_t TriangleCount() const { return triangles.size() / 3; }
  Box Bounds() const;
  // Enclosed volume in mm³ (divergence theorem; positive for an outward-facing mesh).
  double Volume() const;
  // Appends another mesh.
  void Append(const Mesh& other);
};

// Closed surface of {p : field(p) < 0} inside `bounds` (which must enclose it with a
// margin), by surface nets on a grid of `cell` millimetres: one vertex per cell that
// the surface crosses, one quad per crossed grid edge, normals from the field's
// gradient. Field rows are evaluated on up to `threads` threads; the result does not
// depend on the thread count.
Mesh Polygonize(const Field& field, const Box& bounds, float cell, int threads = 4);

// Per-vertex colours: `base` varied by a little low-frequency noise.
void Paint(Mesh& mesh, const Rgba& base, uint64_t seed, float variation = 0.08f);

// Lengths of the mesh along its two main axes (principal component analysis of the
// vertices): the long diameter and the one perpendicular to it.
std::array<float, 2> Diameters(const Mesh& mesh);
// Largest area (mm²) of the mesh's cross-sections by planes z = const, sampled.
double MaxSliceArea(const Mesh& mesh, int samples = 24);

}  // namespace Orvanta::Server::Demo
