// A geometry keeps its vertex and index bytes only until Qt has uploaded them, and gives
// them again whenever Qt needs them anew: a mesh shown again after Qt let go of it, a new
// scene graph after the window's was released.
#include <gtest/gtest.h>

#include "engine/quick/mesh_geometry.h"
#include "engine/quick/test/quick_fixture.h"

namespace Orvanta::Engine::Quick::Testing {
namespace {

constexpr Color kShown{0.9f, 0.1f, 0.1f, 1};

class UploadedBytesTest : public QuickFixture {
 protected:
  Rgb Centre() { return AtWorld(Render(), Vec3(0)); }
};

TEST_F(UploadedBytesTest, BytesGoOnceUploadedAndComeBackWhenQtNeedsThem) {
  Node* node = scene_.CreateNode("Sphere");
  node->AddComponent<MeshRenderer>(Primitives::MakeClosedSphere(0.5f, 32, 16), Flat(kShown));
  EXPECT_LE(Centre().Distance(Rgb::Of(kShown)), 4);
  QList<MeshGeometry*> geometries;
  auto* scene = view_->Viewport()->property("scene").value<QQuick3DObject*>();
  ASSERT_NE(scene, nullptr);
  for (QQuick3DObject* item : scene->childItems())
    geometries += item->findChildren<MeshGeometry*>();
  ASSERT_EQ(geometries.size(), 1);
  EXPECT_TRUE(geometries.front()->vertexData().isEmpty());
  EXPECT_TRUE(geometries.front()->indexData().isEmpty());

  // A window whose scene graph goes with it when hidden builds every node anew.
  window_->setPersistentSceneGraph(false);
  window_->setPersistentGraphics(false);
  window_->hide();
  QCoreApplication::processEvents();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  EXPECT_LE(Centre().Distance(Rgb::Of(kShown)), 4);

  // Hidden for a few frames, Qt lets go of the mesh; shown, it is built again.
  node->SetActive(false);
  for (int i = 0; i < 3; ++i) EXPECT_LE(Centre().Distance(Rgb::Of(kBackground)), 4);
  node->SetActive(true);
  EXPECT_LE(Centre().Distance(Rgb::Of(kShown)), 4);
}

}  // namespace
}  // namespace Orvanta::Engine::Quick::Testing
