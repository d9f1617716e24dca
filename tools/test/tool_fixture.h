#pragma once
// A small open study for the tools: "ModelGroup" / "TissueGroup" with box-shaped tissues
// (renderer, mesh collider, appearance controller), a camera, finger selection as the
// model page sets it up, and frames stepped by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/mesh.h"
#include "engine/mesh_renderer.h"
#include "engine/primitives.h"
#include "engine/scene.h"
#include "engine/selection.h"
#include "engine/touch.h"
#include "tools/tool_templates.h"
#include "viewer/effect_controller.h"

namespace Orvanta::Model::Tools::Testing {

using Engine::Color;
using Engine::Vec2;
using Engine::Vec3;

// An axis-aligned box mesh (12 triangles) from min to max.
std::shared_ptr<Engine::Mesh> BoxMesh(const Vec3& min, const Vec3& max);

class ToolFixture : public ::testing::Test {
 protected:
  static constexpr float kScreen = 400;

  void SetUp() override;
  // A tissue under "TissueGroup" spanning min..max, with its level and colour.
  Panel::Component::EffectController* AddTissue(const std::string& name, const Vec3& min,
                                                const Vec3& max, int level = 0,
                                                const Color& color = Color(0.8f, 0.3f, 0.3f, 1));
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene.Step(1.0 / 60.0);
  }
  // The camera at `position` looking at the origin.
  void LookFrom(const Vec3& position);
  Vec2 ScreenOf(const Vec3& world) const {
    const Vec3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  Engine::Touch& touch() { return scene.GetTouch(); }
  // Down, `steps` moves of `delta` with a frame each, up.
  void Drag(const Vec2& from, const Vec2& delta, int steps);
  void Tap(const Vec2& at);

  Engine::Scene scene;
  Engine::Camera* camera = nullptr;
  Engine::Node* modelGroup = nullptr;
  Engine::Node* tissueGroup = nullptr;
  Engine::SelectByFinger* selector = nullptr;
};

}  // namespace Orvanta::Model::Tools::Testing
