/*
 * Clips the meshes under a node with a box whose six faces can be dragged by touch. A drag moves a
 * face node directly; the box's next update compares each face with its last accepted coordinate
 * and either puts it back or writes the new value, and that write lays out all six faces again.
 * Each face carries a ClippingPlane that is given the renderers to clip. A life-cycle state drives
 * setup, re-registration and teardown, and much of the rest does nothing until setup has run.
 */
#include "tools/clip_box.h"

#include <cmath>

#include "core/log/log.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "tools/text_format.h"

namespace Orvanta::Model::Tools {

using Coordinate::Axis;
using Coordinate::CubeCoord;
using Engine::Bounds;
using Engine::Color;
using Engine::MeshRenderer;
using Engine::Node;
using Engine::Vec3;

namespace {

struct FaceSpec {
  const char* name;
  ClipPlaneType type;
  Vec3 rotation;
  Axis axis;
  ClipBox::GrabedDirection direction;
};

// The row order is shared with Coordinate(), CurrentCube(), Faces(), planes_ and the slots in
// Initialize. Neighbouring rows are opposite faces, which lets Validate find a partner with i ^ 1.
// Each rotation turns the template's up axis outwards: 90 degrees about z sends +y to -x for Left,
// and -90 about x sends it to -z for Front.
constexpr std::array<FaceSpec, 6> kFaces{{
    {"Top", ClipPlaneType::BoxTop, {0, 0, 0}, Axis::y, ClipBox::GrabedDirection::top},
    {"Bottom", ClipPlaneType::BoxBottom, {180, 0, 0}, Axis::y, ClipBox::GrabedDirection::bottom},
    {"Left", ClipPlaneType::BoxLeft, {0, 0, 90}, Axis::x, ClipBox::GrabedDirection::left},
    {"Right", ClipPlaneType::BoxRight, {0, 0, -90}, Axis::x, ClipBox::GrabedDirection::right},
    {"Front", ClipPlaneType::BoxFront, {-90, 0, 0}, Axis::z, ClipBox::GrabedDirection::front},
    {"Back", ClipPlaneType::BoxBack, {90, 0, 0}, Axis::z, ClipBox::GrabedDirection::back},
}};

float& On(Vec3& v, Axis axis) {
  return v[static_cast<int>(axis)];
}
float On(const Vec3& v, Axis axis) {
  return v[static_cast<int>(axis)];
}

const int kStrokeWidth = Engine::PropertyToId("_StrokeWidth");
const int kStrokeColor = Engine::PropertyToId("_StrokeColor");
const int kColor = Engine::PropertyToId("_Color");

}  // namespace

// --- ClipPlaneMoveConstrait ---

void ClipPlaneMoveConstrait::OnUpdate(double /*deltaSeconds*/) {
  Engine::Selectable* selectable = GetSelectable();
  const Engine::FingerList fingers =
      selectable ? selectable->SelectingFingers() : Engine::FingerList{};
  // Without a finger on the face the flag is armed again, so the next touch also starts with a
  // skipped frame.
  if (fingers.empty()) {
    IsTouchStart = true;
    return;
  }
  if (IsTouchStart) {
    IsTouchStart = false;  // the first frame of every touch is skipped
    return;
  }
  const Engine::Vec2 screen = Engine::Touch::ScreenDelta(fingers);
  // Compares a squared length, so finger movement below 1e-5 is ignored.
  if (glm::dot(screen, screen) < 1e-10f) return;
  Engine::Camera* camera = GetScene().MainCamera();
  if (!camera || !CubeCoord) return;
  Node& face = GetNode();
  const Vec3 n = Engine::NormalizeOrZero(face.Up());
  // The distance from camera to face sets how far a finger movement reaches in world space, so the
  // face keeps pace with the finger.
  const float depth = glm::length(face.Position() - camera->GetNode().Position());
  const Vec3 d = Engine::Touch::WorldDelta(fingers, depth, *camera);
  // Keeps only the part of the movement along the unit normal: with n = (0, 1, 0) and d = (0.3,
  // 0.2, 0) the face rises by 0.2 and does not slide sideways.
  const Vec3 p = face.Position() + n * glm::dot(n, d);
  const Vec3 v = camera->WorldToViewportPoint(p);
  // The cube is expressed in the space of the face's parent, so the world position is converted
  // before the two are compared.
  const Vec3 q = face.Parent() ? face.Parent()->InverseTransformPoint(p) : p;
  // Only the face's own axis is limited: the other two follow the other faces, and the
  // box's validation keeps the face inside the cube.
  const float along = std::abs(On(q, FaceAxis) - On(CubeCoord->Center(), FaceAxis));
  Log::Debug(FloatText(along));
  // A move that leaves this part of the viewport or strays too far from the cube's centre is
  // dropped whole, not clamped; the face waits for a delta that fits.
  if (v.x < 0 || v.x > 0.9f || v.y < 0 || v.y > 0.9f || along > Edge * Scale) return;
  face.SetPosition(p);
  // Emitted on every frame that moves the face, not once per drag, which is why the box passes it
  // on as OnManipulatorDragging.
  OnManipulatorStarted.Emit();
}

// --- ClipPlaneSelectColorRender ---

void ClipPlaneSelectColorRender::OnCreate() {
  SelectableListener::OnCreate();
  meshRenderer = GetNode().GetComponent<MeshRenderer>();
  if (!meshRenderer) return;
  // Reading the block before changing it keeps properties set elsewhere on the same renderer. The
  // box writes the stroke width there too, and a fresh block would wipe such values.
  meshRenderer->GetPropertyBlock(propertyBlock);
  propertyBlock.SetFloat(kStrokeWidth, 0.004f);
  meshRenderer->SetPropertyBlock(propertyBlock);
}

void ClipPlaneSelectColorRender::OnEnable() {
  SelectableListener::OnEnable();
  Apply();
}

void ClipPlaneSelectColorRender::OnSelect(const Engine::Finger* /*finger*/) {
  isSelected = true;
  Apply();
}

void ClipPlaneSelectColorRender::OnDeselect() {
  isSelected = false;
  Apply();
}

void ClipPlaneSelectColorRender::SetDefaultColor(const Color& c) {
  defaultColor = c;
  Apply();
}
void ClipPlaneSelectColorRender::SetSelectedColor(const Color& c) {
  selectedColor = c;
  Apply();
}
void ClipPlaneSelectColorRender::SetBgColor(const Color& c) {
  bgColor = c;
  Apply();
}

// Writes the complete colour state each time, so the setters and selection events can arrive in
// any order. Does nothing on a node without a MeshRenderer.
void ClipPlaneSelectColorRender::Apply() {
  if (!meshRenderer) return;
  meshRenderer->GetPropertyBlock(propertyBlock);
  propertyBlock.SetColor(kStrokeColor, isSelected ? selectedColor : defaultColor);
  propertyBlock.SetColor(kColor, bgColor);
  meshRenderer->SetPropertyBlock(propertyBlock);
}

// --- ClipBox ---

ClipBox::ClipBox() = default;

// The subscriptions call back into this object, so they must end with it even if OnDestroy never
// ran.
ClipBox::~ClipBox() {
  subscriptions_.Unsubscribe();
}

const Rx::ReactiveProperty<float>& ClipBox::Coordinate(size_t face) const {
  const Rx::ReactiveProperty<float>* all[] = {&top, &bottom, &left, &right, &front, &back};
  return *all[face];
}

CubeCoord ClipBox::CurrentCube() const {
  return {top.Value(), bottom.Value(), left.Value(), right.Value(), front.Value(), back.Value()};
}

// Derives the starting cube from the joint bounds of all meshes under the node, in that node's
// local space. The longest side plus 10 % becomes the edge for all three axes: a mesh of 1 x 0.6 x
// 0.4 centred on the origin gives an edge of 1.1 and faces at ±0.55. Returns false when there are
// no meshes.
bool ClipBox::InitialCubeFromRenderers() {
  Node& group = GetNode();
  const auto all = group.GetComponentsInChildren<MeshRenderer>(true);
  if (all.empty()) return false;
  // A list supplied earlier through SetClippedRenderers is kept; the default is everything under
  // the node.
  if (clippedRenderers.empty()) clippedRenderers = all;
  Bounds bounds = all.front()->WorldBounds();
  for (MeshRenderer* r : all) bounds.Encapsulate(r->WorldBounds());
  const Vec3 size = bounds.Size() / group.LossyScale();
  edge = std::max({size.x, size.y, size.z}) * 1.1f;
  const Vec3 c = group.InverseTransformPoint(bounds.center);
  const float h = edge / 2;
  cubeCoord = CubeCoord(c.y + h, c.y - h, c.x - h, c.x + h, c.z - h, c.z + h);
  top.SetValue(cubeCoord.top);
  bottom.SetValue(cubeCoord.bottom);
  left.SetValue(cubeCoord.left);
  right.SetValue(cubeCoord.right);
  front.SetValue(cubeCoord.front);
  back.SetValue(cubeCoord.back);
  return true;
}

void ClipBox::OnCreate() {
  if (!InitialCubeFromRenderers()) return;  // nothing to clip: the box stays inert
  hasCube_ = true;
  ClippingBox = GetScene().CreateNode("ClippingBox");
  template_ = Engine::Resources::Load(kFaceTemplate);
  // The subscription must exist before Initialize is sent, because OnState does the actual setup.
  subscriptions_.Add(State.Subscribe([this](LifeCycleState s) { OnState(s); }));
  State.OnNext(LifeCycleState::Initialize);
}

void ClipBox::OnState(LifeCycleState state) {
  switch (state) {
    case LifeCycleState::Initialize:
      Initialize();
      break;
    case LifeCycleState::Reset:
      RegisterRenderers();
      break;
    case LifeCycleState::Destroyed:
      if (ClippingBox) ClippingBox->Destroy();  // the faces with it
      // Clearing these pointers makes later calls harmless: OnUpdate and PlaceFaces return when
      // Top is null, and loops over planes_ skip empty entries.
      ClippingBox = nullptr;
      Top = Bottom = Left = Right = Front = Back = nullptr;
      planes_ = {};
      // The box's own reference goes first, so that it no longer keeps the template in use when
      // unused assets are unloaded.
      template_.reset();
      Engine::Resources::UnloadUnusedAssets();
      break;
    case LifeCycleState::Prepare:
      break;
  }
}

// Builds the six faces and connects them. Without a template it stops before subscribing to
// anything, so the box stays without faces.
void ClipBox::Initialize() {
  if (!template_) {
    Log::Error(std::string("clip box: no template ") + kFaceTemplate);
    return;
  }
  Engine::Scene& scene = GetScene();
  Node** slots[] = {&Top, &Bottom, &Left, &Right, &Front, &Back};
  for (size_t i = 0; i < kFaces.size(); ++i) {
    const FaceSpec& spec = kFaces[i];
    Node* face = template_->Instantiate(scene, ClippingBox);
    if (!face) return;
    face->SetName(spec.name);
    *slots[i] = face;
    face->SetParent(ClippingBox, false);
    face->Rotate(spec.rotation, Engine::Space::Self);
    auto* selectable = face->GetComponent<Engine::Selectable>();
    if (!selectable) selectable = face->AddComponent<Engine::Selectable>();
    auto* constraint = face->AddComponent<ClipPlaneMoveConstrait>();
    // The constraint points at the box's own cube and sees later changes to it, whereas Edge is
    // copied once here.
    constraint->CubeCoord = &cubeCoord;
    constraint->Edge = edge;
    constraint->FaceAxis = spec.axis;
    auto* highlight = face->AddComponent<ClipPlaneSelectColorRender>();
    highlight->SetSelectedColor(Color(0x69 / 255.0f, 0xD8 / 255.0f, 0xC6 / 255.0f, 1));
    highlight->SetBgColor(Color(0, 0, 0, 0));
    auto* plane = face->AddComponent<ClippingPlane>();
    plane->SetPlaneType(spec.type);
    planes_[i] = plane;
    auto* renderer = face->GetComponent<MeshRenderer>();
    auto stroke = [this, renderer](float width) {
      if (!renderer) return;
      renderer->GetPropertyBlock(propertyBlock);
      propertyBlock.SetFloat(kStrokeWidth, width);
      renderer->SetPropertyBlock(propertyBlock);
    };
    subscriptions_.Add(
        selectable->OnSelected.Connect([stroke](const Engine::Finger*) { stroke(0.008f); }));
    subscriptions_.Add(selectable->OnDeselected.Connect([stroke] { stroke(0.004f); }));
    subscriptions_.Add(
        constraint->OnManipulatorStarted.Connect([this] { OnManipulatorDragging.Emit(); }));
    subscriptions_.Add(
        constraint->OnManipulatorEnded.Connect([this] { OnManipulatorEnded.Emit(); }));
  }
  // The planes get their renderers before the ActiveSelf subscription below can switch them on or
  // off.
  RegisterRenderers();
  for (size_t i = 0; i < 6; ++i)
    subscriptions_.Add(Coordinate(i).Subscribe([this](float) { OnCoordinateChanged(); }));
  // The initial false arrives at once: the box starts hidden, clipping off.
  subscriptions_.Add(ActiveSelf.Subscribe([this](bool active) { Activate(active); }));
}

// Clears each plane before adding, so a repeated call replaces the list instead of registering
// renderers twice.
void ClipBox::RegisterRenderers() {
  for (ClippingPlane* plane : planes_) {
    if (!plane) continue;
    plane->RemoveAllRenderer();
    for (MeshRenderer* r : clippedRenderers) plane->AddRenderer(r);
  }
}

void ClipBox::OnCoordinateChanged() {
  const LifeCycleState s = State.Value();
  if (s == LifeCycleState::Prepare || s == LifeCycleState::Destroyed) return;
  PlaceFaces(CurrentCube());
}

// Lays out all faces for the given box, because moving one side shifts the centre and size of its
// four neighbours. With top lowered from 0.55 to 0.35 and bottom at -0.55, the side faces centre
// on y = -0.1 and their height scale becomes 0.9 * 0.1 = 0.09.
void ClipBox::PlaceFaces(const CubeCoord& b) {
  if (!Top) return;
  offset = b - cubeCoord;
  const Vec3 c = b.Center();
  const float x = b.XDistance() * 0.1f, y = b.YDistance() * 0.1f, z = b.ZDistance() * 0.1f;
  auto place = [](Node* face, const Vec3& position, float sx, float sz) {
    face->SetLocalPosition(position);
    face->SetLocalScale(Vec3(sx, face->LocalScale().y, sz));
  };
  place(Top, {c.x, b.top, c.z}, x, z);
  place(Bottom, {c.x, b.bottom, c.z}, x, z);
  // The rotation of Left and Right puts the template's x axis along the box's height, so y is the
  // first scale here; on Front and Back the height falls on the template's z axis.
  place(Left, {b.left, c.y, c.z}, y, z);
  place(Right, {b.right, c.y, c.z}, y, z);
  place(Front, {c.x, c.y, b.front}, x, y);
  place(Back, {c.x, c.y, b.back}, x, y);
}

void ClipBox::OnStart() {
  if (!ClippingBox) return;
  // The faces hang beside the clipped node, not under it, so Activate can disable the colliders
  // below that node without disabling those of the faces.
  ClippingBox->SetParent(GetNode().Parent(), false);
  ClippingBox->SetLocalPositionAndRotation(Vec3(0), Engine::Identity());
  ClippingBox->SetLocalScale(Vec3(1));
}

// Finds the first face that has left its accepted coordinate by more than kDelta and judges only
// that one. Returns its direction if the move may stand; otherwise puts it back and returns none.
ClipBox::GrabedDirection ClipBox::Validate() {
  const std::array<Node*, 6> faces = Faces();
  for (size_t i = 0; i < faces.size(); ++i) {
    Node* face = faces[i];
    const Axis axis = kFaces[i].axis;
    const float accepted = Coordinate(i).Value();
    Vec3 local = face->LocalPosition();
    if (std::abs(On(local, axis) - accepted) <= kDelta) continue;
    // The opposite face, shifted 0.1 × the cube's edge towards this one.
    Node* opposite = faces[i ^ 1];
    const bool upper = (i % 2 == 0) == (axis == Axis::y);  // top, right, back
    const float step = kRate * edge;
    // Keeps a minimum gap between opposite faces. With an edge of 1.1 and bottom at -0.55, top has
    // to stay above -0.55 + 0.11 = -0.44; a drag to -0.45 is undone.
    const float anchor = On(opposite->LocalPosition(), axis) + (upper ? step : -step);
    const float value = On(local, axis);
    const bool reached = upper ? value <= anchor : value >= anchor;
    if (!cubeCoord.Contain(local) || reached) {
      On(local, axis) = accepted;
      face->SetLocalPosition(local);
      return GrabedDirection::none;
    }
    return kFaces[i].direction;
  }
  return GrabedDirection::none;
}

void ClipBox::OnUpdate(double /*deltaSeconds*/) {
  if (!Top) return;
  const GrabedDirection found = Validate();
  if (found == GrabedDirection::none) return;
  // Relies on none being 0 and the other directions following from 1 in the order of kFaces.
  const size_t i = static_cast<size_t>(found) - 1;
  const Rx::ReactiveProperty<float>& coordinate = Coordinate(i);
  // Writing the coordinate is what commits the drag: its subscription runs PlaceFaces, which
  // refits the other faces.
  coordinate.SetValue(On(Faces()[i]->LocalPosition(), kFaces[i].axis));
}

void ClipBox::Activate(bool active) {
  SetVisible(active);
  for (ClippingPlane* plane : planes_)
    if (plane) plane->SetActive(active);
  // While the box is on, touches reach the faces instead of the tissues.
  for (Engine::Collider* collider : GetNode().GetComponentsInChildren<Engine::Collider>(true))
    collider->SetEnabled(!active);
}

void ClipBox::SetClippedRenderers(const std::vector<MeshRenderer*>* renderers) {
  if (!renderers) return;
  // The list is copied. Before setup Reset returns early, and the stored copy is picked up when
  // Initialize registers the renderers.
  clippedRenderers = *renderers;
  Reset();
}

// Moves the faces relative to the starting cube, without the limits that Validate applies to
// drags.
void ClipBox::SetOffset(const Coordinate::BoxPlaneOffset& value) {
  offset = value;
  const LifeCycleState s = State.Value();
  if (s == LifeCycleState::Prepare || s == LifeCycleState::Destroyed) return;
  // Reads from value, not from the offset member: each SetValue can run PlaceFaces, which
  // recomputes offset from a box that is only partly updated. After the first line, offset.left
  // still holds the old shift.
  top.SetValue(cubeCoord.top + value.top);
  bottom.SetValue(cubeCoord.bottom + value.bottom);
  left.SetValue(cubeCoord.left + value.left);
  right.SetValue(cubeCoord.right + value.right);
  front.SetValue(cubeCoord.front + value.front);
  back.SetValue(cubeCoord.back + value.back);
}

void ClipBox::Reset() {
  const LifeCycleState s = State.Value();
  if (s == LifeCycleState::Prepare) return;
  offset = Coordinate::BoxPlaneOffset::Zero();
  if (s != LifeCycleState::Destroyed) State.OnNext(LifeCycleState::Reset);
}

void ClipBox::SetActive(bool active) {
  Log::Debug(std::string("SetActive ") + BoolText(active));
  // Only the property changes here; its subscription calls Activate. A value set before setup is
  // therefore applied when Initialize subscribes.
  ActiveSelf.SetValue(active);
}

void ClipBox::Toggle() {
  Log::Debug(std::string("Toggle ") + BoolText(ActiveSelf.Value()));
  ActiveSelf.SetValue(!ActiveSelf.Value());
}

// Shows or hides the faces only; the clipping planes and colliders are switched in Activate.
void ClipBox::SetVisible(bool visible) {
  Log::Debug(std::string("SetVisible ") + BoolText(visible));
  if (ClippingBox) ClippingBox->SetActive(visible);
}

void ClipBox::OnDestroy() {
  isDisposed_ = true;
  // Teardown runs through the State subscription, so Destroyed has to be sent before the stream
  // completes and the subscriptions end. A box that never got a cube has nothing to tear down.
  if (State.Value() != LifeCycleState::Destroyed && hasCube_) {
    State.OnNext(LifeCycleState::Destroyed);
  }
  State.OnCompleted();
  subscriptions_.Unsubscribe();
}

}  // namespace Orvanta::Model::Tools
