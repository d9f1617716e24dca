// What the bridge uploads of a mesh: normals the file left at zero are shaded from the
// triangles; the engine's mesh keeps them as they were.
#include "engine/quick/mesh_geometry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/quick/test/shell_mesh.h"

namespace Orvanta::Engine::Quick {
namespace {

Vec3 NormalAt(const MeshGeometry& g, size_t vertex) {
  float f[3];
  std::memcpy(f, g.vertexData().constData() + vertex * g.stride() + 12, sizeof f);
  return {f[0], f[1], -f[2]};  // the bridge mirrors z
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
  EXPECT_NEAR(NormalAt(geometry, 3).x, 0.6f, 1e-6f);  // a given normal is kept
  EXPECT_EQ(mesh.Normals()[0], Vec3(0));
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

}  // namespace
}  // namespace Orvanta::Engine::Quick
