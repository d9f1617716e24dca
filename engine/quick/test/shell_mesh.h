#pragma once
// One mesh of closed spheres (shells), each at its centre with its radius, the ones marked
// turned inside out (winding reversed).
#include <cstdint>
#include <vector>

#include "engine/mesh.h"
#include "engine/primitives.h"

namespace Orvanta::Engine::Quick::Testing {

struct Shell {
  Vec3 centre{0};
  float radius = 0.4f;
  bool reversed = false;
};

inline Mesh ShellMesh(const std::vector<Shell>& shells) {
  std::vector<Vec3> positions;
  std::vector<uint32_t> indices;
  for (const Shell& shell : shells) {
    const auto sphere = Primitives::MakeClosedSphere(shell.radius, 32, 16);
    const auto base = static_cast<uint32_t>(positions.size());
    for (const Vec3& p : sphere->Positions()) positions.push_back(p + shell.centre);
    const auto& idx = sphere->Indices();
    const size_t b = shell.reversed ? 2 : 1, c = shell.reversed ? 1 : 2;
    for (size_t t = 0; t < idx.size(); t += 3)
      indices.insert(indices.end(), {base + idx[t], base + idx[t + b], base + idx[t + c]});
  }
  Mesh mesh;
  mesh.SetPositions(std::move(positions));
  mesh.SetIndices(std::move(indices));
  return mesh;
}

}  // namespace Orvanta::Engine::Quick::Testing
