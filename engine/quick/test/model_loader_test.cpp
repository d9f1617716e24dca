// orvanta-view's model side: import, centring and the camera fit (no GL needed).
#include "engine/quick/view/model_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace Orvanta::Engine::Quick::View {
namespace {

namespace fs = std::filesystem;

// A binary STL of an axis-aligned box in millimetres.
void WriteBoxStl(const fs::path& path, const Vec3& lo, const Vec3& hi) {
  // Corners 0 to 3 go round the box at lo.z, and 4 to 7 repeat the same round at hi.z, so corner k
  // + 4 lies straight above corner k. The face table relies on this order.
  const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                     {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                     {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  // Two triangles for each side, wound counterclockwise seen from outside. For example 0, 2, 1 at
  // lo.z has its normal along -z. Since the facet normals are written as zero, the winding is the
  // only hint of which way a side faces.
  const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                            {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
  std::ofstream out(path, std::ios::binary);
  const char header[80] = {};
  out.write(header, 80);
  // Must equal the number of rows in faces, as a reader takes the number of records from it.
  const uint32_t count = 12;
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const auto& f : faces) {
    const float normal[3] = {0, 0, 0};
    out.write(reinterpret_cast<const char*>(normal), 12);
    // Writes a corner as 12 raw bytes, which needs Vec3 to be three floats without padding.
    for (int k : f) out.write(reinterpret_cast<const char*>(&c[k]), 12);
    // These two bytes complete the 50-byte record (12 for the normal, 36 for the corners, 2 here).
    // Without them each following triangle would be read out of step.
    const uint16_t attributes = 0;
    out.write(reinterpret_cast<const char*>(&attributes), 2);
  }
}

// Gives each test an empty directory of its own and removes it afterwards, also when an assertion
// has failed. The process id in the name keeps test processes running at the same time apart.
class ModelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvanta-view-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ModelLoaderTest, StlBecomesAMeshInMetresWithNormals) {
  const fs::path file = dir_ / "box.STL";  // extension in any case
  // The sides are 40, 20 and 30 mm, all different, so a missing axis swap shows: the file's 30
  // along z must come back as 0.030 along y.
  WriteBoxStl(file, Vec3(100, 200, 300), Vec3(140, 220, 330));
  const LoadedModel model = ImportModelFile(file);
  ASSERT_TRUE(model.mesh);
  EXPECT_FALSE(model.lines);
  EXPECT_EQ(model.mesh->PrimitiveCount(), 12u);
  const Vec3 size = model.mesh->GetBounds().Size();
  // Millimetres to metres; the file's y and z swap places (the importers' axis order).
  EXPECT_NEAR(size.x, 0.040f, 1e-6f);
  EXPECT_NEAR(size.y, 0.030f, 1e-6f);
  EXPECT_NEAR(size.z, 0.020f, 1e-6f);
  // Zero facet normals are replaced by computed ones.
  ASSERT_EQ(model.mesh->Normals().size(), model.mesh->VertexCount());
  for (const Vec3& n : model.mesh->Normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
}

TEST_F(ModelLoaderTest, PlyKeepsItsWholeObjectColour) {
  const fs::path file = dir_ / "tumour.ply";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // import opens it.
  std::ofstream(file) << "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                         "property float y\nproperty float z\nelement face 1\n"
                         "property list uchar int vertex_indices\nelement g_color 1\n"
                         "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                         "property uchar alpha\nend_header\n0 0 0\n10 0 0\n0 10 0\n3 0 1 2\n"
                         "255 0 0 128\n";
  const LoadedModel model = ImportModelFile(file);
  ASSERT_TRUE(model.color);
  EXPECT_NEAR(model.color->r, 1.0f, 1e-6f);
  // An alpha of 128 / 255, about 0.5, makes the object translucent, which is why the material
  // below is expected with the blend factors 5 / 10 and the AlphaTest queue.
  EXPECT_NEAR(model.color->a, 128 / 255.0f, 1e-3f);
  auto material = MakeTissueMaterial(model);
  EXPECT_EQ(material->GetRenderQueue(), RenderQueue::AlphaTest);
  EXPECT_EQ(material->GetFloat("_SrcBlend"), 5);
  EXPECT_EQ(material->GetFloat("_DstBlend"), 10);
  EXPECT_TRUE(material->IsKeywordEnabled("_IGNOREVERTEXCOLOR_ON"));
}

TEST_F(ModelLoaderTest, MissingAndBrokenFilesThrow) {
  EXPECT_ANY_THROW(ImportModelFile(dir_ / "absent.ply"));
  const fs::path broken = dir_ / "broken.ply";
  // The header is well formed and its counts match the data. What is broken is the face, whose
  // indices 1 and 7 point past the single vertex.
  std::ofstream(broken) << "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
                           "property float y\nproperty float z\nelement face 1\n"
                           "property list uchar int vertex_indices\nend_header\n0 0 0\n"
                           "3 0 1 7\n";
  EXPECT_ANY_THROW(ImportModelFile(broken));
}

TEST(ModelSceneTest, CentresTheModelsAndTheCameraSeesAllOfThem) {
  std::vector<LoadedModel> models = DemoModels();
  // Far from the origin, as scanner coordinates are.
  for (LoadedModel& m : models) {
    std::vector<Vec3> p = m.mesh->Positions();
    // One shift for all models keeps their places relative to each other, so only their common
    // centre has to return to the origin.
    for (Vec3& v : p) v += Vec3(0.4f, -0.3f, 1.2f);
    m.mesh->SetPositions(std::move(p));
  }
  Scene scene;
  Node* group = BuildModelScene(scene, models);
  ASSERT_EQ(group->Name(), "ModelGroup");
  ASSERT_NE(group->Find("TissueGroup"), nullptr);
  const Bounds bounds = RendererBounds(*group);
  EXPECT_NEAR(glm::length(bounds.center), 0.0f, 1e-5f);

  Camera* camera = scene.CreateNode("Main Camera")->AddComponent<Camera>();
  // Portrait, landscape and square, since the narrower side that limits the fit changes between
  // them: the aspect is about 0.46, 2.16 and 1.
  for (Vec2 screen : {Vec2(390, 844), Vec2(844, 390), Vec2(500, 500)}) {
    scene.SetScreen(screen.x, screen.y);
    FitCamera(*camera, bounds, screen.x / screen.y);
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of corner choose the signs of x, y and z: corner 5 is (1, -1, 1).
      const Vec3 c = bounds.center + bounds.extents * Vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1,
                                                           corner & 4 ? 1 : -1);
      const Vec3 v = camera->WorldToViewportPoint(c);
      EXPECT_GT(v.x, 0) << ToString(screen);
      EXPECT_LT(v.x, 1) << ToString(screen);
      EXPECT_GT(v.y, 0) << ToString(screen);
      EXPECT_LT(v.y, 1) << ToString(screen);
      EXPECT_GT(v.z, camera->NearClipPlane());
      EXPECT_LT(v.z, camera->FarClipPlane());
    }
    // Fitted, not lost in the distance: the bounding sphere touches the narrower side, so
    // its radius at the centre's depth spans cos(fov / 2) of the half view.
    const float r = glm::length(bounds.extents);
    // Right and up times r are offsets from the origin, and serve as points on the bounding sphere
    // only because the centre was found to lie there.
    const Vec3 edge = camera->WorldToViewportPoint(camera->GetNode().Right() * r);
    const Vec3 edgeUp = camera->WorldToViewportPoint(camera->GetNode().Up() * r);
    // The view's centre is at 0.5, so the half view is 0.5 too. A field of 60 degrees on the
    // narrower side would give 0.5 * cos(30), about 0.433, just over the limit. The larger of the
    // two offsets belongs to the narrower side, so the check works for each screen shape.
    EXPECT_GT(std::max(std::abs(edge.x - 0.5f), std::abs(edgeUp.y - 0.5f)), 0.42f);
  }
}

}  // namespace
}  // namespace Orvanta::Engine::Quick::View
