// What the bridge uploads of a mesh: normals the file left at zero are shaded from the
// triangles; the engine's mesh keeps them as they were.
#include "engine/quick/mesh_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/quick/test/shell_mesh.h"

namespace Orvanta::Engine::Quick {
namespace {

// The normal as tissue.vert unpacks it, in the engine's frame.
Vec3 NormalAt(const MeshGeometry& g, size_t vertex) {
  float p = 0;
  std::memcpy(&p, g.vertexData().constData() + vertex * g.stride() + 12, sizeof p);
  if (p < 0) return Vec3(0);
  const float u = std::floor(p / 4096);
  Vec3 n(u / 4095 * 2 - 1, (p - 4096 * u) / 4095 * 2 - 1, 0);
  n.z = 1 - std::abs(n.x) - std::abs(n.y);
  if (n.z < 0) {
    const float x = (1 - std::abs(n.y)) * (n.x >= 0 ? 1.0f : -1.0f);
    n.y = (1 - std::abs(n.x)) * (n.y >= 0 ? 1.0f : -1.0f);
    n.x = x;
  }
  n = glm::normalize(n);
  return {n.x, n.y, -n.z};  // the bridge mirrors z
}

TEST(MeshGeometryTest, ZeroNormalsAreShadedFromTheTriangles) {
  Mesh mesh;
  mesh.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  mesh.SetIndices({0, 1, 2, 1, 3, 2});
  mesh.SetNormals({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.6f, 0, 0.8f}});
  MeshGeometry geometry;
  geometry.Build(mesh, false);
  for (size_t i = 0; i < 3; ++i) {
    const Vec3 n = NormalAt(geometry, i);
    EXPECT_NEAR(glm::length(n), 1, 1e-5f) << i;
    EXPECT_NEAR(std::abs(n.z), 1, 1e-5f) << i;  // the quad's own normal
  }
  EXPECT_NEAR(NormalAt(geometry, 3).x, 0.6f, 1e-3f);  // a given normal is kept
  EXPECT_EQ(mesh.Normals()[0], Vec3(0));
}

// Packed into one float, a normal keeps its direction to within a tenth of a degree, on
// the axes, across the fold of the lower half and near the equator alike.
TEST(MeshGeometryTest, PackedNormalsKeepTheirDirection) {
  const std::vector<Vec3> directions = {
      {0, 0, 1},         {0, 0, -1},  {1, 0, 0},        {-1, 0, 0},
      {0, 1, 0},         {0, -1, 0},  {0.6f, 0, -0.8f}, {-0.3f, 0.4f, -0.866f},
      {1, -1, -1},       {-1, -1, 1}, {1e-4f, 0, -1},   {0.7f, 0.7f, 1e-3f},
      {-0.2f, 1, -1e-3f}};
  Mesh mesh;
  mesh.SetPositions(std::vector<Vec3>(directions.size(), Vec3(0)));
  mesh.SetNormals(directions);
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i + 2 < directions.size(); i += 3)
    indices.insert(indices.end(), {i, i + 1, i + 2});
  mesh.SetIndices(indices);
  MeshGeometry geometry;
  geometry.Build(mesh, false);
  for (size_t i = 0; i < directions.size(); ++i) {
    const float cosine = glm::dot(NormalAt(geometry, i), glm::normalize(directions[i]));
    EXPECT_GT(cosine, std::cos(glm::radians(0.1f))) << "normal " << i;
  }
}

TEST(MeshGeometryTest, ShellsAgreeOnlyWhenEveryClosedShellWindsLikeTheWhole) {
  using Testing::Shell;
  struct Case {
    const char* name;
    std::vector<Shell> shells;
    bool agree, frontOutward;
  };
  // The one inside out is the smaller, so that the whole keeps the sign of the other.
  const Case cases[] = {
      {"one sphere", {Shell{}}, true, true},
      {"one sphere inside out", {{Vec3(0), 0.4f, true}}, true, false},
      {"two apart, same way", {{Vec3(-1, 0, 0)}, {Vec3(1, 0, 0)}}, true, true},
      {"two apart, one inside out", {{Vec3(-1, 0, 0)}, {Vec3(1, 0, 0), 0.2f, true}}, false, true},
  };
  for (const Case& c : cases) {
    const Mesh mesh = Testing::ShellMesh(c.shells);
    MeshGeometry geometry;
    geometry.Build(mesh, false);
    EXPECT_TRUE(geometry.IsClosed()) << c.name;
    EXPECT_EQ(geometry.ShellsAgree(), c.agree) << c.name;
    EXPECT_EQ(geometry.FrontFacesOutward(), c.frontOutward) << c.name;
  }
  // An open surface has no inside to hide.
  Mesh quad;
  quad.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  quad.SetIndices({0, 1, 2, 1, 3, 2});
  MeshGeometry open;
  open.Build(quad, false);
  EXPECT_FALSE(open.ShellsAgree());
}

TEST(MeshGeometryTest, BytesMadeAheadOnAnotherThreadServeOnlyTheMeshAsItWas) {
  auto mesh = std::make_shared<Mesh>(Testing::ShellMesh({Testing::Shell{}}));
  mesh->SetColors(std::vector<Color32>(mesh->VertexCount(), {200, 100, 50, 255}));
  MeshGeometry fresh;
  fresh.Build(*mesh, false);
  std::thread([&] { MeshGeometry::PrepareAhead(mesh); }).join();
  MeshGeometry ahead;
  ahead.Build(*mesh, false);
  EXPECT_EQ(ahead.vertexData(), fresh.vertexData());
  EXPECT_EQ(ahead.indexData(), fresh.indexData());
  EXPECT_EQ(ahead.stride(), fresh.stride());
  EXPECT_EQ(ahead.attributeCount(), fresh.attributeCount());
  EXPECT_EQ(ahead.IsClosed(), fresh.IsClosed());
  EXPECT_EQ(ahead.ShellsAgree(), fresh.ShellsAgree());
  EXPECT_EQ(ahead.HasColors(), fresh.HasColors());

  // Changed after its bytes were made, a mesh is built as it is now.
  MeshGeometry::PrepareAhead(mesh);
  std::vector<Vec3> moved = mesh->Positions();
  moved[0] += Vec3(0.5f, 0, 0);
  mesh->SetPositions(moved);
  MeshGeometry changed;
  changed.Build(*mesh, false);
  float x;
  std::memcpy(&x, changed.vertexData().constData(), sizeof x);
  EXPECT_EQ(x, moved[0].x);

  // Bytes made without texture coordinates do not serve a build with them.
  MeshGeometry::PrepareAhead(mesh);
  MeshGeometry withUv;
  withUv.Build(*mesh, true);
  EXPECT_EQ(withUv.stride(), fresh.stride() + 8);
}

}  // namespace
}  // namespace Orvanta::Engine::Quick
