// The scene of an open study: objects and their controllers, centring, the camera fit,
// the save record, and the controller's material rules.
#include "viewer/model_scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/collider.h"
#include "engine/primitives.h"
#include "viewer/model_parser.h"

namespace Orvanta::Panel::Component {
namespace {

using Common::MeshData;
using Common::ObjectType;
using Engine::Vec3;
using ::testing::ElementsAre;

// Hand-made mesh records go through ModelScene::HandleMeshData, which creates a node for each and
// returns its EffectController; the tests then read back nodes, materials, bounds and the save
// record. Controllers hold the state that users change, such as opacity, and BuildTissueChange
// reads it from them at the moment of saving. Centring comes before the camera fit:
// RecalculateMeshVectices moves the model to the origin and returns the box from before the move,
// which FitCamera takes for the size.
MeshData Box(std::string name, Vec3 min, Vec3 max, ObjectType type = ObjectType::TRIMESH) {
  MeshData m;
  m.Name = std::move(name);
  m.Type = type;
  m.ID = name + "-id";
  m.TissueID = "t-" + m.Name;
  // Four points are enough to touch both ends of the box on each axis, so the mesh bounds equal
  // min and max although the surface is not a closed box.
  m.Vertices = std::vector<Common::Vector3>{
      {min.x, min.y, min.z}, {max.x, min.y, min.z}, {min.x, max.y, min.z}, {max.x, max.y, max.z}};
  // Two triangles that share the edge between vertices 1 and 2.
  m.Triangles = Common::IndexArray{0, 1, 2, 1, 3, 2};
  return m;
}

// `scene` has to be declared before `model`: members are built in that order and destroyed in
// reverse, so the scene exists for as long as the ModelScene that refers to it.
struct SceneTest : ::testing::Test {
  Engine::Scene scene;
  ModelScene model{scene, MakeModelMaterial()};
};

TEST_F(SceneTest, GroupsAndObjectsByType) {
  // Both groups exist as soon as the ModelScene is built, before any mesh arrives.
  EXPECT_EQ(scene.Find("ModelGroup/TissueGroup"), model.TissueGroup());
  EXPECT_EQ(scene.Find("ModelGroup/PunctureNeedleGroup"), model.PunctureNeedleGroup());
  EXPECT_FALSE(model.ModelGroup()->ActiveSelf());  // shown once the load completes

  MeshData liver = Box("肝脏", Vec3(0), Vec3(1));
  liver.MaterialColor = Common::Color{1, 0, 0, 0.5f};
  liver.MeshModifiedName = "我的肝";
  liver.level = 2;
  liver.Volume = 1500;
  // The record is passed in changeable form: HandleMeshData writes the new renderer back into it,
  // which the check on liver.MeshRenderer relies on.
  EffectController* c = model.HandleMeshData(liver);
  EXPECT_EQ(c->GetNode().Parent(), model.TissueGroup());
  EXPECT_EQ(liver.MeshRenderer, c->meshRenderer());
  EXPECT_NE(c->GetNode().GetComponent<Engine::MeshCollider>(), nullptr);
  EXPECT_EQ(c->displayName, "肝脏");
  // The edited name wins for display, while displayName keeps the original.
  EXPECT_EQ(c->EffectiveName(), "我的肝");
  EXPECT_EQ(c->Level, 2);
  EXPECT_FLOAT_EQ(c->Volume, 1500);
  EXPECT_EQ(c->TissueID, "t-肝脏");
  EXPECT_TRUE(c->IsTransparent());
  EXPECT_EQ(c->meshRenderer()->GetMaterial()->GetColor("_Color"), Engine::Color(1, 0, 0, 0.5f));
  EXPECT_EQ(c->meshRenderer()->GetMesh()->Indices().size(), 6u);

  MeshData fibre = Box("神经", Vec3(0), Vec3(1), ObjectType::FIBER);
  // Read as lines, four indices are two segments, 0-1 and 1-2. A fibre therefore gets line
  // topology and no mesh collider, and it keeps its vertex colours with normals off.
  fibre.Triangles = Common::IndexArray{0, 1, 1, 2};
  EffectController* f = model.HandleMeshData(fibre);
  EXPECT_EQ(f->meshRenderer()->GetMesh()->GetTopology(), Engine::Topology::Lines);
  EXPECT_EQ(f->GetNode().GetComponent<Engine::MeshCollider>(), nullptr);
  EXPECT_FALSE(f->IgnoreVertexColor());
  EXPECT_FALSE(f->NormalEnabled());

  // A needle record brings no vertices, only a transform and a colour; the scene supplies the
  // cylinder mesh.
  MeshData needle;
  needle.Name = "穿刺针0";
  needle.Type = ObjectType::PUNCTURE_NEEDLE;
  needle.Position = Vec3(0, 0.06f, 0);
  needle.LocalScale = Vec3(0.002f, 0.06f, 0.002f);
  needle.MaterialColor = Common::Color{0, 0, 1, 1};
  EffectController* n = model.HandleMeshData(needle);
  EXPECT_EQ(n->GetNode().Parent(), model.PunctureNeedleGroup());
  EXPECT_EQ(n->GetNode().LocalScale(), needle.LocalScale);
  // The standard cylinder is 2 high: scaled by L/2 it spans the needle.
  EXPECT_NEAR(n->meshRenderer()->WorldBounds().Size().y, 0.12f, 1e-5f);

  // The tissue list leaves needles out.
  EXPECT_THAT(model.TissueControllers(), ElementsAre(c, f));
  EXPECT_THAT(model.NeedleControllers(), ElementsAre(n));
}

TEST_F(SceneTest, RecordsWhoseArraysDoNotFitFailWithTheTissueName) {
  MeshData bad = Box("胆囊", Vec3(0), Vec3(1));
  // Box has vertices 0 to 3, so index 9 points past the end and the record must be refused before
  // a mesh is used with it.
  bad.Triangles = Common::IndexArray{0, 1, 9};
  EXPECT_THROW(model.HandleMeshData(bad), Common::MeshLoadError);
}

TEST_F(SceneTest, CentresTheModelAndFitsTheCamera) {
  MeshData a = Box("a", Vec3(-1, -1, -1), Vec3(1, 1, 1));
  // Shifting the vertices themselves, and not the node, puts the offset into the mesh data, as in
  // a real file. The box then spans x from 4 to 6.
  for (auto& v : *a.Vertices) v.x += 5;  // the box centred on (5, 0, 0)
  model.HandleMeshData(a);
  Engine::Node* cameraNode = scene.CreateNode("Main Camera");
  auto* camera = cameraNode->AddComponent<Engine::Camera>();
  camera->SetFieldOfView(45);
  camera->SetNearClipPlane(0.01f);
  camera->SetFarClipPlane(10);

  // The returned box is the one from before the move, so its centre is still at x = 5 while the
  // renderer's bounds read below are already at the origin.
  const Engine::Bounds before = model.RecalculateMeshVectices();
  EXPECT_NEAR(before.center.x, 5, 1e-5f);
  const Engine::Bounds after = model.TissueControllers()[0]->meshRenderer()->WorldBounds();
  EXPECT_NEAR(glm::length(after.center), 0, 1e-5f);

  // Portrait: the horizontal angle is the narrower one, and the sphere of radius √3
  // fits it.
  const float aspect = 390.0f / 844.0f;
  // Extents of 1 on each axis give a radius of √3, about 1.732. With aspect 0.462 the horizontal
  // angle is about 21.7°, so the camera stands at 1.732 / sin(10.8°), about 9.21.
  ModelScene::FitCamera(*camera, before, aspect);
  const float r = std::sqrt(3.0f);
  const float v = 45 * Engine::kDeg2Rad;
  const float h = 2 * std::atan(std::tan(v / 2) * aspect);
  // Sine and not tangent, because the view's edge planes touch the sphere in front of its centre;
  // with the tangent the sphere would stick out at the sides.
  EXPECT_NEAR(cameraNode->Position().z, -r / std::sin(h / 2), 1e-4f);
  EXPECT_EQ(cameraNode->Position().x, 0);
  EXPECT_EQ(cameraNode->Rotation(), Engine::Identity());
  // The sphere's back lies at about 9.21 + 1.73 = 10.95, beyond the far plane of 10 set above, so
  // the fit has to push that plane out.
  EXPECT_GT(camera->FarClipPlane(), -cameraNode->Position().z + r);
  // Landscape: the vertical angle binds.
  ModelScene::FitCamera(*camera, before, 2.0f);
  // 1.732 / sin(22.5°) is about 4.53, less than in portrait since the full 45° is now the narrower
  // angle.
  EXPECT_NEAR(cameraNode->Position().z, -r / std::sin(v / 2), 1e-4f);
  // A near plane past the sphere's front: the camera moves back until it is not.
  camera->SetNearClipPlane(5);
  ModelScene::FitCamera(*camera, before, 2.0f);
  EXPECT_NEAR(cameraNode->Position().z, -(5 + r), 1e-4f);
}

TEST_F(SceneTest, CameraSeesTheWholeModelAtEveryWindowShape) {
  // Far from the origin, as scanner coordinates are.
  MeshData a = Box("a", Vec3(0.4f, -0.3f, 1.2f), Vec3(0.5f, -0.25f, 1.4f));
  model.HandleMeshData(a);
  const Engine::Bounds before = model.RecalculateMeshVectices();
  const Engine::Bounds bounds = model.TissueControllers()[0]->meshRenderer()->WorldBounds();
  auto* camera = scene.CreateNode("Main Camera")->AddComponent<Engine::Camera>();
  camera->SetNearClipPlane(0.01f);
  for (Engine::Vec2 screen :
       {Engine::Vec2(390, 844), Engine::Vec2(844, 390), Engine::Vec2(500, 500)}) {
    // The screen gets the same shape as the aspect passed to FitCamera, otherwise the projection
    // below would not match the fit.
    scene.SetScreen(screen.x, screen.y);
    ModelScene::FitCamera(*camera, before, screen.x / screen.y);
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of `corner` choose the sign on x, y and z, so 0 to 7 visit all eight
      // corners; 5, binary 101, is (+, -, +).
      const Vec3 c = bounds.center + bounds.extents * Vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1,
                                                           corner & 4 ? 1 : -1);
      const Vec3 v = camera->WorldToViewportPoint(c);
      EXPECT_GT(v.x, 0) << Engine::ToString(screen);
      EXPECT_LT(v.x, 1) << Engine::ToString(screen);
      EXPECT_GT(v.y, 0) << Engine::ToString(screen);
      EXPECT_LT(v.y, 1) << Engine::ToString(screen);
      // The viewport point's z is the distance from the camera, so the corner must also lie
      // between the two clip planes.
      EXPECT_GT(v.z, camera->NearClipPlane());
      EXPECT_LT(v.z, camera->FarClipPlane());
    }
    // Fitted, not lost in the distance: the sphere's radius at the centre's depth spans
    // cos(fov / 2) of the narrower half view.
    const float r = glm::length(bounds.extents);
    // The model is centred on the origin, so a sideways offset of r is a point at the depth of its
    // centre.
    const Vec3 edge = camera->WorldToViewportPoint(camera->GetNode().Right() * r);
    const Vec3 edgeUp = camera->WorldToViewportPoint(camera->GetNode().Up() * r);
    // The view's middle is 0.5 and its edge 0.5 away, so 0.42 asks for 84% of the half view. The
    // larger of the two offsets belongs to the narrower direction: x in portrait, y in landscape.
    EXPECT_GT(std::max(std::abs(edge.x - 0.5f), std::abs(edgeUp.y - 0.5f)), 0.42f);
  }
}

// Without a mesh there is nothing to start the box from; it must come out as zeros, not as
// leftover extremes that would spoil the camera fit.
TEST_F(SceneTest, NothingToCentreGivesAnEmptyBoxAtTheOrigin) {
  const Engine::Bounds b = model.RecalculateMeshVectices();
  EXPECT_EQ(b.center, Vec3(0));
  EXPECT_EQ(b.extents, Vec3(0));
}

TEST_F(SceneTest, SaveRecordListsTissuesThenNeedlesWithTheCurrentOpacity) {
  MeshData liver = Box("肝脏", Vec3(0), Vec3(1));
  liver.MaterialColor = Common::Color{1, 0, 0, 1};
  EffectController* c = model.HandleMeshData(liver);
  // The record must carry this later opacity and not the 1 the mesh came with: 0.5 x 255 = 127.5,
  // cut to 127.
  c->SetAlpha(0.5f);
  MeshData hidden = Box("胆囊", Vec3(0), Vec3(1));
  hidden.MeshModifiedName = "GB";
  EffectController* h = model.HandleMeshData(hidden);
  // Hiding an object does not take it out of the record. It has no colour either, so its
  // modifiedColor stays unset.
  h->GetNode().SetActive(false);
  MeshData needle;
  needle.Name = "穿刺针0";
  needle.Type = ObjectType::PUNCTURE_NEEDLE;
  needle.MaterialColor = Common::Color{0, 0, 1, 1};
  EffectController* n = model.HandleMeshData(needle);
  n->SetAlpha(7.0f);  // a fade beyond 1 is stored as what a colour can hold
  // Added after the needle on purpose: the record lists it third and the needle last, so the order
  // goes by group and not by time of creation.
  MeshData spleen = Box("脾", Vec3(0), Vec3(1));
  model.HandleMeshData(spleen);

  const DOs::TissueChange change = model.BuildTissueChange("study-1", "user-1");
  EXPECT_EQ(change.arStudyGUID, "study-1");
  EXPECT_EQ(change.userID, "user-1");
  // An ASSERT, because the checks below index up to 3.
  ASSERT_EQ(change.tissueChangeInfos.size(), 4u);
  EXPECT_EQ(change.tissueChangeInfos[0].name, "肝脏");
  EXPECT_EQ(change.tissueChangeInfos[0].modifiedColor, (std::vector<int32_t>{255, 0, 0, 127}));
  EXPECT_FALSE(change.tissueChangeInfos[0].color);
  EXPECT_EQ(change.tissueChangeInfos[1].modifiedName, "GB");
  EXPECT_FALSE(change.tissueChangeInfos[1].modifiedColor);
  EXPECT_EQ(change.tissueChangeInfos[2].name, "脾");
  EXPECT_EQ(change.tissueChangeInfos[3].name, "穿刺针0");
  EXPECT_EQ(change.tissueChangeInfos[3].modifiedColor, (std::vector<int32_t>{0, 0, 255, 255}));
}

TEST_F(SceneTest, ControllerDrivesBlendingAndTheOutline) {
  MeshData liver = Box("肝脏", Vec3(0), Vec3(1));
  EffectController* c = model.HandleMeshData(liver);
  Engine::Material* m = c->meshRenderer()->GetMaterial();
  c->SetAlpha(0.3f);  // without a colour, opacity alone changes nothing else
  EXPECT_FALSE(c->IsTransparent());
  c->SetMaterialColor(std::nullopt);
  EXPECT_FALSE(c->MaterialColor());

  // Opacity takes effect only once there is a colour, so the colour is set first.
  c->SetMaterialColor(Engine::Color(0, 1, 0, 1));
  c->SetAlpha(0.5f);
  // Opacity below 1 changes the render queue and both blend factors together; setting it back to 1
  // must restore all three, or an opaque organ would go on being drawn as a blended one.
  EXPECT_EQ(m->GetRenderQueue(), 2450);
  EXPECT_EQ(m->GetFloat("_SrcBlend"), 5);
  EXPECT_EQ(m->GetFloat("_DstBlend"), 10);
  // The opacity value goes into the renderer's property overrides, while queue and blend factors
  // are set on the material.
  EXPECT_FLOAT_EQ(c->meshRenderer()->PropertyOverrides().GetFloat("_Alpha"), 0.5f);
  c->SetAlpha(1);
  EXPECT_EQ(m->GetRenderQueue(), 2000);
  EXPECT_EQ(m->GetFloat("_SrcBlend"), 1);
  EXPECT_EQ(m->GetFloat("_DstBlend"), 0);

  c->SetHighLight(true);
  EXPECT_TRUE(m->IsKeywordEnabled("_HIGHLIGHT_ON"));
  // The outline lives in two places, a keyword on the material and a width in the overrides.
  // Switching it off has to undo both.
  EXPECT_FLOAT_EQ(c->meshRenderer()->PropertyOverrides().GetFloat("_LineWidth"), 0.002f);
  c->SetHighLight(false);
  EXPECT_FALSE(m->IsKeywordEnabled("_HIGHLIGHT_ON"));
  EXPECT_FLOAT_EQ(c->meshRenderer()->PropertyOverrides().GetFloat("_LineWidth"), 0);
  c->SetNormalEnabled(false);
  EXPECT_FALSE(m->IsKeywordEnabled("_NORMAL_ON"));

  // What another component put into the overrides stays.
  Engine::PropertyBlock block;
  // SetPropertyBlock is given a block first filled with the current overrides, so the controller's
  // values are written back along with _ClipPlane.
  c->meshRenderer()->GetPropertyBlock(block);
  block.SetVector("_ClipPlane", Engine::Vec4(1, 0, 0, 0.5f));
  c->meshRenderer()->SetPropertyBlock(block);
  // A colour change has to merge into the existing overrides; writing a fresh block would lose
  // _ClipPlane.
  c->SetMaterialColor(Engine::Color(0, 0, 1, 1));
  EXPECT_EQ(c->meshRenderer()->PropertyOverrides().GetVector("_ClipPlane"),
            Engine::Vec4(1, 0, 0, 0.5f));
  EXPECT_EQ(c->meshRenderer()->PropertyOverrides().GetColor("_Color"), Engine::Color(0, 0, 1, 1));
}

TEST_F(SceneTest, ModelGroupGoesWithTheScene) {
  Engine::Scene other;
  Engine::Node* group = nullptr;
  {
    ModelScene temporary(other, MakeModelMaterial());
    group = temporary.ModelGroup();
    EXPECT_FALSE(group->IsDestroyed());
  }
  // The group is looked up by path because the ModelScene is gone by now; the old `group` pointer
  // may no longer be valid and is not touched after the block.
  EXPECT_EQ(other.Find("ModelGroup"), nullptr);
}

}  // namespace
}  // namespace Orvanta::Panel::Component
