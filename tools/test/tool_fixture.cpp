/*
 * Builds the small scene the tool tests run in and plays one-finger input into it. SetUp makes the
 * camera, the selector and the two groups, so AddTissue, LookFrom and the touch helpers work only
 * after it. Drag and Tap step a frame after each touch event, so the scene meets down, move and up
 * in separate frames.
 */
#include "tools/test/tool_fixture.h"

namespace Orvanta::Model::Tools::Testing {

std::shared_ptr<Engine::Mesh> BoxMesh(const Vec3& a, const Vec3& b) {
  // Corners 0 to 3 lie at a.z and 4 to 7 at b.z, both in the same order round the box; the indices
  // below rely on this.
  std::vector<Vec3> p = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                         {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
  // Two triangles per face, wound so that (second - first) x (third - first) points outward: 0, 2,
  // 1 gives -z. This holds while each component of a is below that of b.
  std::vector<uint32_t> i = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                             3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
  auto mesh = std::make_shared<Engine::Mesh>();
  mesh->SetPositions(std::move(p));
  mesh->SetIndices(std::move(i), Engine::Topology::Triangles);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

void ToolFixture::SetUp() {
  RegisterToolTemplates();
  scene.SetScreen(kScreen, kScreen);
  Engine::Node* eye = scene.CreateNode("Main Camera");
  camera = eye->AddComponent<Engine::Camera>();
  camera->SetFieldOfView(60);
  camera->SetNearClipPlane(0.01f);
  // Needs `camera`, which is set just above.
  LookFrom(Vec3(0, 0, -4));
  Engine::SelectByFinger::Options options;
  options.selectOnFingerDown = true;
  options.deselectWithFingers = true;
  selector = scene.CreateNode("Selector")->AddComponent<Engine::SelectByFinger>(options);
  modelGroup = scene.CreateNode("ModelGroup");
  tissueGroup = scene.CreateNode("TissueGroup", modelGroup);
}

void ToolFixture::LookFrom(const Vec3& position) {
  Engine::Node& eye = camera->GetNode();
  eye.SetPosition(position);
  // The origin minus the position is the view direction: (0, 0, -4) looks along (0, 0, 4). The
  // origin itself would give no direction.
  eye.SetRotation(Engine::LookRotation(-position, Engine::kUp));
}

Panel::Component::EffectController* ToolFixture::AddTissue(const std::string& name, const Vec3& min,
                                                           const Vec3& max, int level,
                                                           const Color& color) {
  Engine::Node* node = scene.CreateNode(name, tissueGroup);
  auto material = std::make_shared<Engine::Material>(kTissueShader);
  node->AddComponent<Engine::MeshRenderer>(BoxMesh(min, max), material);
  node->AddComponent<Engine::MeshCollider>();
  auto* controller = node->AddComponent<Panel::Component::EffectController>();
  controller->Level = level;
  controller->SetMaterialColor(color);
  controller->SetAlpha(1);
  return controller;
}

void ToolFixture::Drag(const Vec2& from, const Vec2& delta, int steps) {
  Vec2 at = from;
  touch().FingerDown(1, at);
  Step();
  for (int i = 0; i < steps; ++i) {
    // `delta` is the move per frame, not the whole way: 10 steps of (0, 5) travel 50 pixels.
    at += delta;
    touch().FingerMove(1, at);
    Step();
  }
  touch().FingerUp(1, at);
  Step();
}

void ToolFixture::Tap(const Vec2& at) {
  touch().FingerDown(1, at);
  Step();
  touch().FingerUp(1, at);
  Step();
}

}  // namespace Orvanta::Model::Tools::Testing
