/*
 * Carries the oblique plane from touch to cut: selecting a handle sets a drag flag, the per-frame
 * update moves or turns the plane node, and drag and end signals pass from the manipulator through
 * the tool to its listeners. Switching the tool on resets the pose, at once or, while no cube
 * exists, after a short delay. Move limits and the reset centre both come from one cube, computed
 * when the manipulator starts, so renderers must be handed over before that. Without a cube, moves
 * are refused and resets go to the origin.
 */
#include "tools/clip_plane_tool.h"

#include <cmath>

#include "core/log/log.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "tools/color_hex.h"
#include "tools/text_format.h"

namespace Orvanta::Model::Tools {

using Engine::Bounds;
using Engine::MeshRenderer;
using Engine::Node;
using Engine::Vec3;

namespace {
const int kPlaneColor = Engine::PropertyToId("_Color");
const int kPlaneStrokeColor = Engine::PropertyToId("_StrokeColor");
}  // namespace

// --- ClipPlaneManipulator ---

void ClipPlaneManipulator::SetClippedRenderers(const std::vector<MeshRenderer*>* renderers) {
  if (clippingPlane) {
    // The list is copied because each removal changes the plane's own list. Removal comes before
    // adding since both switch keywords on shared materials: the other order would turn the
    // keyword off on a material that old and new renderers have in common.
    const auto old = clippingPlane->Renderers();
    for (MeshRenderer* r : old) clippingPlane->RemoveRenderer(r);
  }
  if (!renderers) return;
  clippedRenderers = *renderers;
  if (clippingPlane)
    for (MeshRenderer* r : clippedRenderers) clippingPlane->AddRenderer(r);
}

void ClipPlaneManipulator::OnStart() {
  // With no rotation and unit scale, a node at its parent's origin has the parent's frame, so the
  // cube computed below in node space can be compared with parent-space positions in Translate.
  GetNode().SetLocalPosition(Vec3(0));
  auto watch = [this](Node* handle, bool& active, bool& skip, bool translation) {
    auto* selectable = handle ? handle->GetComponent<Engine::Selectable>() : nullptr;
    if (!selectable) return;
    // The references point at this component's own flags, so the connections must not outlive it;
    // OnDestroy drops them. The skip flag lets the first update after a selection pass without a
    // drag.
    subscriptions_.Add(selectable->OnSelected.Connect([&active, &skip](const Engine::Finger*) {
      active = true;
      skip = true;
    }));
    subscriptions_.Add(selectable->OnDeselected.Connect([this, &active, translation] {
      // A deselection without a running drag sends no end signal. A cylinder drag that ends
      // refused gets the movable colour back here.
      if (!active) return;
      active = false;
      if (translation && !clipPlaneCanMove) {
        clipPlaneCanMove = true;
        Recolour(kMovableColor);
      }
      OnManipulatorEnded.Emit();
    }));
  };
  watch(CylinderHandler, translating_, skipTranslate_, true);
  watch(SphereHandler, turning_, skipTurn_, false);
  ComputeCube();
}

// Builds a cube, not the tight box: its edge is the largest side in node units. A world box of 2
// by 4 by 3 centred on (0, 1, 0), seen from an unscaled, unrotated node at the origin, gives edge
// 4, top 3, bottom -1, and -2 to 2 on x and z; the sphere then sits at x = 2. With no renderers
// the cube stays unset.
void ClipPlaneManipulator::ComputeCube() {
  std::vector<MeshRenderer*> renderers;
  for (MeshRenderer* r : clippedRenderers)
    if (r) renderers.push_back(r);
  if (renderers.empty()) return;
  Bounds bounds = renderers.front()->WorldBounds();
  for (MeshRenderer* r : renderers) bounds.Encapsulate(r->WorldBounds());
  Node& node = GetNode();
  const Vec3 size = bounds.Size() / node.LossyScale();
  edge_ = std::max({size.x, size.y, size.z});
  const Vec3 c = node.InverseTransformPoint(bounds.center);
  const float h = edge_ / 2;
  cubeCoord_ = Coordinate::CubeCoord(c.y + h, c.y - h, c.x - h, c.x + h, c.z - h, c.z + h);
  Log::Debug("计算包围盒大小");
  // The template's shapes are unit sized: they take the model's size here.
  if (clippingPlane) clippingPlane->GetNode().SetLocalScale(Vec3(edge_ * 0.1f));
  if (CylinderHandler) {
    CylinderHandler->SetLocalScale(Vec3(edge_ * 0.03f, edge_ * 0.08f, edge_ * 0.03f));
    CylinderHandler->SetLocalPosition(Vec3(0, edge_ * 0.08f, 0));
  }
  if (SphereHandler) {
    SphereHandler->SetLocalScale(Vec3(edge_ * 0.08f));
    SphereHandler->SetLocalPosition(Vec3(edge_ * 0.5f, 0, 0));
  }
}

void ClipPlaneManipulator::OnUpdate(double /*deltaSeconds*/) {
  if (translating_) {
    if (skipTranslate_)
      skipTranslate_ = false;
    else
      Translate();
  }
  if (turning_) {
    if (skipTurn_)
      skipTurn_ = false;
    else
      Turn();
  }
}

void ClipPlaneManipulator::Translate() {
  const Engine::FingerList fingers = GetScene().GetTouch().Fingers();
  const Engine::Vec2 screen = Engine::Touch::ScreenDelta(fingers);
  if (glm::dot(screen, screen) < 1e-10f) return;
  Engine::Camera* camera = GetScene().MainCamera();
  if (!camera) return;
  Node& node = GetNode();
  // Only the part of the finger movement along the normal is kept. The screen movement is
  // converted at the plane's distance from the camera, because the same drag covers more world
  // space further away.
  const Vec3 n = Engine::NormalizeOrZero(node.Up());
  const float depth = glm::length(node.Position() - camera->GetNode().Position());
  const Vec3 d = Engine::Touch::WorldDelta(fingers, depth, *camera);
  const Vec3 p = node.Position() + n * glm::dot(n, d);
  const Vec3 v = camera->WorldToViewportPoint(p);
  bool allowed = v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && cubeCoord_.has_value();
  if (allowed) {
    // Only the distance along the normal is limited; sideways the plane is unbounded.
    const Node* parent = node.Parent();
    const Vec3 q = parent ? parent->InverseTransformPoint(p) : p;
    const Vec3 nl = Engine::NormalizeOrZero(parent ? parent->InverseTransformDirection(n) : n);
    const Vec3 off = q - cubeCoord_->Center();
    const double along =
        std::abs(static_cast<double>(nl.x) * off.x + static_cast<double>(nl.y) * off.y +
                 static_cast<double>(nl.z) * off.z);
    // With edge 4 and an axis-aligned normal the plane may go 1.8 to either side of the cube's
    // centre, just short of the face at 2.
    allowed = along <= static_cast<double>(edge_) * 0.5 * 0.9;
  }
  if (allowed) {
    Log::Debug("移动斜切面");
    node.SetPosition(p);
    OnManipulatorDragging.Emit();
    if (!clipPlaneCanMove) {
      clipPlaneCanMove = true;
      Recolour(kMovableColor);
    }
  } else {
    Log::Debug("不移动斜切面");
    // A refused move leaves the plane at its last accepted position; the colour is written only
    // when the state flips, not in every refused frame.
    if (clipPlaneCanMove) {
      clipPlaneCanMove = false;
      Recolour(kRefusedColor);
    }
  }
}

void ClipPlaneManipulator::Turn() {
  const Engine::FingerList fingers = GetScene().GetTouch().Fingers();
  Engine::Camera* camera = GetScene().MainCamera();
  if (!camera || fingers.empty()) return;
  const Engine::Vec2 d = Engine::Touch::ScreenDelta(fingers);
  const Engine::Vec2 screen = GetScene().ScreenSize();
  const float s = std::min(screen.x, screen.y);
  const Node& eye = camera->GetNode();
  const Vec3 axis = Engine::NormalizeOrZero(d.y * eye.Right() - d.x * eye.Up());
  if (axis == Vec3(0) || s <= 0) return;
  // The axis lies in the camera's image plane at right angles to the drag. A drag as long as the
  // shorter screen side turns 270 degrees, so 100 pixels of 1080 turn 25.
  const float angle = glm::length(d) / s * 180.0f * 1.5f;
  Node& node = GetNode();
  node.RotateAround(node.Position(), axis, angle);
  OnManipulatorDragging.Emit();
}

void ClipPlaneManipulator::Recolour(const char* hex) {
  const Engine::Color k = ColorFromHex(hex);
  if (clippingPlane) {
    if (auto* r = clippingPlane->GetNode().GetComponent<MeshRenderer>()) {
      // Reading the block first keeps the renderer's other overrides when it is written back.
      r->GetPropertyBlock(propertyBlock);
      propertyBlock.SetColor(kPlaneColor, k);
      propertyBlock.SetColor(kPlaneStrokeColor, k);
      r->SetPropertyBlock(propertyBlock);
    }
  }
  if (CylinderHandler)
    if (auto* c = CylinderHandler->GetComponent<Engine::SelectableColor>()) c->SetSelectedColor(k);
}

// --- ClipPlaneTool ---

void ClipPlaneTool::OnCreate() {
  auto prefab = Engine::Resources::Load(kTemplatePath);
  if (!prefab) {
    Log::Error(std::string("clip plane: no template ") + kTemplatePath);
    return;
  }
  // Instantiated beside this node, not below it: OnActive disables the colliders under this node,
  // and the handles must stay touchable.
  toolObject_ = prefab->Instantiate(GetScene(), GetNode().Parent());
  if (!toolObject_) return;
  toolObject_->SetLocalPosition(Vec3(0));
  clipPlaneManipulator = toolObject_->GetComponent<ClipPlaneManipulator>();
  SetActive(false);
  subscriptions_.Add(ActiveSelf.Subscribe([this](bool active) { OnActive(active); }));
  if (clipPlaneManipulator) {
    subscriptions_.Add(clipPlaneManipulator->OnManipulatorDragging.Connect([this] {
      Log::Debug("斜切面的坐标: " + FixedVector(toolObject_->LocalPosition(), 8));
      OnManipulatorDragging.Emit();
    }));
    subscriptions_.Add(clipPlaneManipulator->OnManipulatorEnded.Connect([this] {
      Log::Debug("斜切面的最终坐标: " + FixedVector(toolObject_->LocalPosition(), 8));
      OnManipulatorEnded.Emit();
    }));
  }
}

void ClipPlaneTool::SetClippedRenderers(const std::vector<MeshRenderer*>* renderers) {
  if (!renderers) return;
  clippedRenderers = *renderers;
  if (clipPlaneManipulator) clipPlaneManipulator->SetClippedRenderers(&clippedRenderers);
}

void ClipPlaneTool::OnActive(bool active) {
  if (!toolObject_) return;
  if (!active || (clipPlaneManipulator && clipPlaneManipulator->cubeCoord())) {
    resetAt_.reset();
    // The pose is reset before the plane is switched on below, since switching on writes the plane
    // vector at once.
    ResetPose();
  } else {
    // The cube is computed when the manipulator first runs, in a later frame.
    resetAt_ = GetScene().Time() + kFirstResetSeconds;
  }
  toolObject_->SetActive(active);
  if (clipPlaneManipulator && clipPlaneManipulator->clippingPlane)
    clipPlaneManipulator->clippingPlane->SetActive(active);
  for (Engine::Collider* collider : GetNode().GetComponentsInChildren<Engine::Collider>(true))
    collider->SetEnabled(!active);
}

void ClipPlaneTool::OnUpdate(double /*deltaSeconds*/) {
  // Clearing the time first makes the reset run once; switching the tool off earlier cancels it.
  if (resetAt_ && GetScene().Time() >= *resetAt_) {
    resetAt_.reset();
    ResetPose();
  }
}

void ClipPlaneTool::ResetPose() {
  Vec3 centre(0);
  if (clipPlaneManipulator && clipPlaneManipulator->cubeCoord()) {
    centre = clipPlaneManipulator->cubeCoord()->Center();
    Log::Debug("包围盒位置===" + Engine::ToString(centre));
  }
  toolObject_->SetLocalPositionAndRotation(centre, Engine::Identity());
  toolObject_->SetLocalScale(Vec3(1));
}

void ClipPlaneTool::Toggle() {
  Log::Debug(std::string("Toggle") + BoolText(ActiveSelf.Value()));
  ActiveSelf.SetValue(!ActiveSelf.Value());
}

void ClipPlaneTool::SetVisible(bool visible) {
  Log::Debug(std::string("SetVisible") + BoolText(visible));
}

void ClipPlaneTool::OnDestroy() {
  isDisposed_ = true;
  subscriptions_.Unsubscribe();
  Engine::Resources::UnloadUnusedAssets();
}

}  // namespace Orvanta::Model::Tools
