/*
 * Turns finger taps on tissue surfaces into two-point distance measurements and keeps them
 * editable afterwards. Measure listens for taps while it is switched on, casts a ray for each and
 * hands the hit to a DistanceMeasurement, which places the spheres and, after the second, the line
 * and label. A completed measurement moves from the placing pointer to the finished list, and only
 * then are its edit callbacks and drag handling bound, because binding needs both spheres and the
 * line to exist. Stored overlays enter through AddLineOverlays and end in the same list, from
 * which GetLineOverlays writes them out again.
 */
#include "tools/measure.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/log/log.h"
#include "core/text/guid.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/mesh_renderer.h"
#include "engine/physics.h"
#include "engine/primitives.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "tools/text_format.h"
#include "viewer/effect_controller.h"

namespace Orvanta::Panel {

using Engine::Color;
using Engine::MeshRenderer;
using Engine::Node;
using Engine::Vec3;
using Model::Tools::BoolText;
using Model::Tools::UpToDecimals;

namespace {

Vec3 Mul(const Vec3& a, const Vec3& b) {
  return a * b;
}

// A node without an EffectController counts as shown while it is active; with one, an opacity of
// exactly 0 counts as hidden.
bool Shown(const Node& node) {
  if (!node.ActiveInHierarchy()) return false;
  const auto* controller = node.GetComponent<Component::EffectController>();
  return !controller || controller->Alpha() > 0;
}

// Nearest hit first: faded-out or hidden tissues are looked through; anything else
// that is not a tissue (a sphere, a line) blocks, unless it lies under `skip`.
MeasureHitResult Hit(const Engine::Scene& scene, const Node& group, const Engine::Vec2& screen,
                     const Node* skip) {
  const Engine::Camera* camera = scene.MainCamera();
  if (!camera) return {};
  const Engine::Ray ray = camera->ScreenPointToRay(screen);
  for (const Engine::RaycastHit& hit : Engine::Physics::RaycastAll(scene, ray)) {
    const Node* node = hit.node;
    if (!node) continue;
    // Dragging passes the measurement's own node here; otherwise the sphere under the finger would
    // be the nearest hit and stop the search.
    if (skip && node->IsChildOf(*skip)) continue;
    // Only direct children of the group count as tissues, so a hit on a deeper descendant also
    // ends the search as a miss.
    if (node->Parent() != &group) return {};
    if (!Shown(*node)) continue;
    return {true, hit.point, hit.normal};
  }
  return {};
}

}  // namespace

MeasureHitResult TissueHit(const Engine::Scene& scene, const Node& tissueGroup,
                           const Engine::Vec2& screenPosition) {
  // Nothing is skipped for a tap, so one whose nearest hit is an existing sphere or line fails and
  // places no point there.
  return Hit(scene, tissueGroup, screenPosition, nullptr);
}

std::string DistanceLabel(float lengthMetres) {
  return UpToDecimals(static_cast<double>(lengthMetres) * 1000.0, 2) + "mm";
}

// --- MeasurePoint ---

void MeasurePoint::Init(const DOs::AROverlayPointModel& r) {
  // In the record the p fields hold the position, the s fields the colour and the r fields the
  // normal, the same layout that CreateMeasurePointWithHitInfo fills.
  Position = {r.px, r.py, r.pz};
  Color = {r.sx, r.sy, r.sz};
  Normal = {r.rx, r.ry, r.rz};
  record_ = r;
}

// Keeps the public fields and the stored record in step after a drag. The position is saved
// multiplied by the node's scale: local x 0.5 at scale 0.2 is stored as 0.1. The colour fields
// stay as they were.
void MeasurePoint::UpdatePosiontAndNormal(const Vec3& position, const Vec3& normal,
                                          const Vec3& localScale) {
  Normal = normal;
  Position = Mul(position, localScale);
  record_.px = Position.x;
  record_.py = Position.y;
  record_.pz = Position.z;
  record_.rx = normal.x;
  record_.ry = normal.y;
  record_.rz = normal.z;
}

std::string MeasurePoint::ToString() const {
  return "LocalPosition: " + Engine::ToString(Position) + ", Color: " + Engine::ToString(Color) +
         ", Normal: " + Engine::ToString(Normal);
}

// --- BillBoard ---

void BillBoard::OnLateUpdate(double /*deltaSeconds*/) {
  const Engine::Camera* camera = GetScene().MainCamera();
  if (!camera) return;
  const Node& eye = camera->GetNode();
  // Facing the way the camera looks (not at the point the forward vector names, which
  // tilts labels away from the model's centre).
  GetNode().SetRotation(Engine::LookRotation(eye.Forward(), eye.Up()));
}

// --- HoverRenderColor ---

namespace {
// The zone created last; measurements reach it through Current() without holding a reference, so
// they must allow for null.
HoverRenderColor* gCurrentZone = nullptr;
}

HoverRenderColor* HoverRenderColor::Current() {
  return gCurrentZone;
}

void HoverRenderColor::OnCreate() {
  // A new zone replaces the old one. OnDestroy clears the pointer only if it still names the zone
  // being destroyed, so the old zone's end cannot unregister the new one, whenever it comes.
  if (gCurrentZone && gCurrentZone != this) gCurrentZone->GetNode().Destroy();
  gCurrentZone = this;
  Hide();
}

void HoverRenderColor::OnDestroy() {
  if (gCurrentZone == this) gCurrentZone = nullptr;
}

void HoverRenderColor::Show() {
  Shown.SetValue(true);
  IsHoverOn.SetValue(false);
}

// Clears the hover as well, so whoever needs to know whether the fingers were over the zone must
// read IsHoverOn before calling this.
void HoverRenderColor::Hide() {
  Shown.SetValue(false);
  IsHoverOn.SetValue(false);
}

void HoverRenderColor::OnUpdate(double /*deltaSeconds*/) {
  if (!Shown.Value()) return;
  const Engine::FingerList fingers = GetScene().GetTouch().Fingers();
  // With no finger down the hover ends. A line released over the zone is deleted only if its
  // OnDeselected handler runs before this reset.
  if (fingers.empty()) {
    IsHoverOn.SetValue(false);
    return;
  }
  const Engine::Vec2 c = Engine::Touch::ScreenCenter(fingers);
  // Edges count as inside: a rectangle of (100, 50, 200, 80) is hovered for x from 100 to 300 and
  // y from 50 to 130.
  IsHoverOn.SetValue(c.x >= rect_.x && c.x <= rect_.x + rect_.z && c.y >= rect_.y &&
                     c.y <= rect_.y + rect_.w);
}

// --- DistanceMeasurement ---

DistanceMeasurement::DistanceMeasurement() {
  // Seeded once per process, so measurements of different sessions differ in colour too.
  static Engine::Random random(std::random_device{}());
  const float r = random.Value(), g = random.Value(), b = random.Value();
  lineColor = Color(r, g, b, 1);
  // The uid is set before any point exists, because each tapped point copies it into its record
  // and Measure names the node after it.
  overlay_.uid = Text::NewGuid();
  // OverlayUpload sorts loaded overlays by this name, so it is what brings a saved measurement
  // back as a line.
  overlay_.name = "Line";
}

// The complement of the line colour with the same alpha, for example (0.2, 0.7, 1) gives (0.8,
// 0.3, 0). Selected spheres and lines are given it as their highlight.
Color DistanceMeasurement::highLightColor() const {
  return {1 - lineColor.r, 1 - lineColor.g, 1 - lineColor.b, lineColor.a};
}

const std::string& DistanceMeasurement::Uid() const {
  return *overlay_.uid;
}

// An empty guid leaves the current one in place. Points copy the value when they are created, so
// set it before the first tap.
void DistanceMeasurement::SetARStudyGUID(const std::string& guid) {
  if (guid.empty()) return;
  arStudyGUID = guid;
  overlay_.arStudyGUID = guid;
}

DOs::AROverlayModel DistanceMeasurement::OverlayModel() const {
  DOs::AROverlayModel out = overlay_;
  // A loaded overlay still carries the points it came with, and drags update only the MeasurePoint
  // records, so the list is rebuilt from those, start before end.
  out.points.clear();
  if (startMeasurePoint) out.points.push_back(startMeasurePoint->overlayPointModel());
  if (endMeasurePoint) out.points.push_back(endMeasurePoint->overlayPointModel());
  return out;
}

void DistanceMeasurement::OnCreate() {
  subscriptions_.Add(ActiveSelf.Subscribe([this](bool on) { ApplyColliders(on); }));
}

// Switches only the colliders; meshes and label are left alone. Parts created later are not
// reached by this call, which is why NewSphere and BuildLine read ActiveSelf themselves.
void DistanceMeasurement::ApplyColliders(bool on) {
  for (MeasurePoint* p : {startMeasurePoint, endMeasurePoint})
    if (p)
      if (auto* c = p->GetNode().GetComponent<Engine::Collider>()) c->SetEnabled(on);
  if (measureLine)
    if (auto* c = measureLine->GetComponent<Engine::Collider>()) c->SetEnabled(on);
}

// Returns null without a template. The sphere gets its world position first and is then put under
// this node, so that callers can read its local position from there.
Node* DistanceMeasurement::NewSphere(const Vec3& worldPosition) {
  if (!measureSphere) return nullptr;
  Node* sphere = measureSphere->Instantiate(GetScene(), nullptr);
  if (!sphere) return nullptr;
  if (auto* r = sphere->GetComponent<MeshRenderer>())
    if (Engine::Material* m = r->GetMaterial()) m->SetColor("_Color", lineColor);
  sphere->SetPosition(worldPosition);
  const float k = GetNode().LocalScale().x;
  sphere->SetLocalScale(Vec3(sphereScale / k));
  sphere->SetParent(&GetNode(), true);
  if (auto* c = sphere->GetComponent<Engine::Collider>()) c->SetEnabled(ActiveSelf.Value());
  return sphere;
}

// Fills the start on the first call and the end on the second, which also builds the line. The
// record takes the position multiplied by the node's scale and the normal turned into the node's
// own axes.
Node* DistanceMeasurement::CreateMeasurePointWithHitInfo(const MeasureHitResult& hit) {
  Node* sphere = NewSphere(hit.HitPosition);
  if (!sphere) return nullptr;
  Node& node = GetNode();
  DOs::AROverlayPointModel record;
  record.id = 0;
  record.uid = overlay_.uid;
  if (!arStudyGUID.empty()) record.arStudyGUID = arStudyGUID;
  const Vec3 p = Mul(sphere->LocalPosition(), node.LocalScale());
  const Vec3 n = node.InverseTransformDirection(hit.HitNormal);
  record.px = p.x, record.py = p.y, record.pz = p.z;
  record.sx = lineColor.r, record.sy = lineColor.g, record.sz = lineColor.b;
  record.rx = n.x, record.ry = n.y, record.rz = n.z;
  auto* point = sphere->AddComponent<MeasurePoint>();
  point->Init(record);
  if (!startMeasurePoint) {
    point->Type = MeasurePosintType::Start;
    sphere->SetName("Start");
    startMeasurePoint = point;
    if (onAddedPoint) onAddedPoint(*point);
  } else if (!endMeasurePoint) {
    point->Type = MeasurePosintType::End;
    sphere->SetName("End");
    endMeasurePoint = point;
    // Listeners hear of the end point before the line is built, so measureLine and the label are
    // still null in this callback.
    if (onAddedPoint) onAddedPoint(*point);
    BuildLine();
  } else {
    // With both ends taken, a further sphere is switched off and gets no callback.
    sphere->SetActive(false);
  }
  return sphere;
}

// Works once, on a measurement that has no start point yet. Loaded points raise no onAddedPoint.
void DistanceMeasurement::SetOverlayModel(const DOs::AROverlayModel* overlay) {
  if (!overlay || overlay->points.size() != 2 || startMeasurePoint) return;
  // Taking over the whole overlay keeps the loaded uid, so a later save writes the measurement
  // under the same identity.
  overlay_ = *overlay;
  const auto& first = overlay->points[0];
  // The first point's colour decides for line, label and both spheres; the second point's own
  // colour survives only in its record.
  lineColor = Color(first.sx, first.sy, first.sz, 1);
  if (overlay->arStudyGUID) arStudyGUID = *overlay->arStudyGUID;
  const float k = GetNode().LocalScale().x;
  const char* names[] = {"Start", "End"};
  for (size_t i = 0; i < 2; ++i) {
    const auto& record = overlay->points[i];
    // The node's position is only a placeholder; the stored local position replaces it once the
    // sphere has its parent.
    Node* sphere = NewSphere(GetNode().Position());
    if (!sphere) return;
    sphere->SetName(names[i]);
    sphere->SetLocalPosition(Vec3(record.px, record.py, record.pz));
    sphere->SetLocalScale(Vec3(sphereScale / k));
    auto* point = sphere->AddComponent<MeasurePoint>();
    point->Init(record);
    (i == 0 ? startMeasurePoint : endMeasurePoint) = point;
  }
  BuildLine();
}

// Builds line and label once; a repeated call, or one with a point missing, does nothing.
void DistanceMeasurement::BuildLine() {
  if (measureLine || !startMeasurePoint || !endMeasurePoint) return;
  Node& node = GetNode();
  measureLine = Engine::Primitives::Create(GetScene(), Engine::PrimitiveType::Cylinder, &node,
                                           PureColorMaterial, "MeasureLine");
  if (auto* r = measureLine->GetComponent<MeshRenderer>())
    if (Engine::Material* m = r->GetMaterial()) m->SetColor("_Color", lineColor);
  if (auto* capsule = measureLine->GetComponent<Engine::CapsuleCollider>()) {
    capsule->SetRadius(3);
    capsule->SetEnabled(ActiveSelf.Value());
  }
  // The label hangs under the measurement's node and not under the line, whose uneven scale would
  // stretch the text.
  Node* label = GetScene().CreateNode("DistanceText", &node);
  label->AddComponent<BillBoard>();
  measureTextMesh = label->AddComponent<Engine::TextMesh>();
  measureTextMesh->SetAlignment(Engine::HorizontalAlignment::Center,
                                Engine::VerticalAlignment::Middle);
  measureTextMesh->SetFaceColor(Engine::TextMesh::ToColor32(lineColor));
  measureTextMesh->SetFontSize(20);
  // Comes last because it places the line and writes the label's text, and so needs both to exist.
  UpdateLine();
}

// Takes the node's scale from x alone, which presumes a uniform scale. Points 0.5 apart locally at
// scale 0.2 give 0.1 metres, shown as "100mm".
float DistanceMeasurement::Distance() const {
  if (!startMeasurePoint || !endMeasurePoint) return 0;
  const Vec3 s = startMeasurePoint->GetNode().LocalPosition();
  const Vec3 e = endMeasurePoint->GetNode().LocalPosition();
  return glm::length(s - e) * GetNode().LocalScale().x;
}

std::string DistanceMeasurement::Label() const {
  return measureTextMesh ? measureTextMesh->Text() : std::string();
}

void DistanceMeasurement::UpdateLine() {
  if (!measureLine || !startMeasurePoint || !endMeasurePoint) return;
  const Vec3 s = startMeasurePoint->GetNode().LocalPosition();
  const Vec3 e = endMeasurePoint->GetNode().LocalPosition();
  const float k = GetNode().LocalScale().x;
  const float length = glm::length(s - e);
  // Points closer than 1e-5 give a zero direction instead of a division by nearly nothing; the
  // angle below then stays 0.
  const Vec3 d = length <= 1e-5f ? Vec3(0) : (s - e) / length;
  // The angle in degrees from up to the line's direction; 57.29578 is 180 / pi. The clamp keeps
  // rounding from pushing the cosine past 1, where acos yields NaN. For d = (1, 0, 0) the dot
  // product is 0, the angle 90 and the axis (0, 0, -1), which tips the upright cylinder onto x.
  float angle = 0;
  if (glm::length(d) * 1.0f >= 1e-15f)
    angle =
        std::acos(std::clamp(glm::dot(Engine::kUp, d) / glm::length(d), -1.0f, 1.0f)) * 57.29578f;
  measureLine->SetLocalRotation(Engine::AngleAxis(angle, glm::cross(Engine::kUp, d)));
  measureLine->SetLocalPosition((s + e) * 0.5f);
  // Dividing by k cancels the node's scale, so the line keeps its thickness: 0.008 at k = 0.2
  // gives 0.01 locally, which is 0.002 after scaling.
  const float thin = sphereScale / (4 * k);
  // Half the length spans both points because the cylinder is taken to be two units tall at scale
  // 1.
  measureLine->SetLocalScale(Vec3(thin, length / 2, thin));
  if (measureTextMesh) {
    measureTextMesh->SetText(DistanceLabel(length * k));
    Node& label = measureTextMesh->GetNode();
    label.SetLocalScale(Vec3(0.008f / k));
    // The label sits beside the end sphere, not at the middle. Its offsets are in local units, and
    // the normal can be added directly because it is kept in the node's axes.
    label.SetLocalPosition(e + 0.01f * endMeasurePoint->Normal + 0.01f * Vec3(0, 0, -1));
  }
}

// Makes spheres and line selectable. Call it once, after both points and the line exist: what is
// missing is skipped, and a second call would add the colour components and handlers again.
void DistanceMeasurement::SetHitTestParent(Node* parent) {
  hitTestParent_ = parent;
  const Color highlight = highLightColor();
  for (MeasurePoint* point : {startMeasurePoint, endMeasurePoint}) {
    if (!point) continue;
    Node& sphere = point->GetNode();
    Log::Debug("BindMeasurePointEvents: " + sphere.Name());
    auto* selectable = sphere.GetComponent<Engine::Selectable>();
    if (!selectable) selectable = sphere.AddComponent<Engine::Selectable>();
    sphere.AddComponent<Engine::SelectableColor>(lineColor, highlight);
    subscriptions_.Add(selectable->OnSelected.Connect([this, point](const Engine::Finger*) {
      Log::Debug(point->GetNode().Name() + "被选中");
      dragging_ = point;
    }));
    subscriptions_.Add(selectable->OnDeselected.Connect([this, point] {
      // Clears the drag only if it is still this sphere's, so a late release cannot stop a drag
      // that has begun on the other one.
      if (dragging_ == point) dragging_ = nullptr;
    }));
  }
  if (!measureLine) return;
  auto* selectable = measureLine->AddComponent<Engine::Selectable>();
  measureLine->AddComponent<Engine::SelectableColor>(lineColor, highlight);
  subscriptions_.Add(selectable->OnSelected.Connect([this](const Engine::Finger*) {
    lineSelected_ = true;
    if (HoverRenderColor* zone = HoverRenderColor::Current()) zone->Show();
  }));
  subscriptions_.Add(selectable->OnDeselected.Connect([this] {
    if (!lineSelected_) return;
    lineSelected_ = false;
    // Raised on every release of a selected line, also when the line is then deleted.
    if (cancleMovedLine) cancleMovedLine(*this);
    HoverRenderColor* zone = HoverRenderColor::Current();
    const bool remove = zone && zone->IsHoverOn.Value();
    if (zone) zone->Hide();
    if (remove) {
      // Listeners run while the measurement is still intact, and Measure drops its pointer here.
      // After Destroy the handler returns without touching the object again.
      if (onDeletedLine) onDeletedLine(*this);
      GetNode().Destroy();
      return;
    }
    // A line that is not deleted snaps back to its origin. Only the node was moved, so the points'
    // local positions and records are unchanged.
    GetNode().SetLocalPosition(Vec3(0));
    UpdateLine();
  }));
}

void DistanceMeasurement::OnUpdate(double /*deltaSeconds*/) {
  if (dragging_) DragSphere(*dragging_);
  if (!lineSelected_ || !measureLine) return;
  // The line carries the whole measurement with the fingers that hold it.
  auto* selectable = measureLine->GetComponent<Engine::Selectable>();
  const Engine::Camera* camera = GetScene().MainCamera();
  if (!selectable || !camera) return;
  const Engine::FingerList fingers = selectable->SelectingFingers();
  if (!fingers.empty()) {
    const Node& eye = camera->GetNode();
    // Distance of the node from the camera along its viewing direction; at that depth the finger
    // movement is converted to a world movement, so the line keeps up with the fingers.
    const float depth = glm::dot(GetNode().Position() - eye.Position(), eye.Forward());
    const Vec3 move = Engine::Touch::WorldDelta(fingers, depth, *camera);
    if (move != Vec3(0)) GetNode().SetPosition(GetNode().Position() + move);
  }
  // Raised on each update while the line is held, even if the fingers rest.
  if (onMovedLine) onMovedLine(*this);
}

void DistanceMeasurement::DragSphere(MeasurePoint& point) {
  if (!hitTestParent_) return;
  const Engine::FingerList fingers = GetScene().GetTouch().Fingers();
  if (fingers.empty()) return;
  // Only the first finger steers the sphere.
  const MeasureHitResult hit =
      Hit(GetScene(), *hitTestParent_, fingers.front()->screenPosition, &GetNode());
  if (!hit.HitTestSuccess) return;  // off the tissues: the sphere stays
  Node& sphere = point.GetNode();
  const Vec3 delta = hit.HitPosition - sphere.Position();
  // Compares squared lengths, so the threshold is a move of 1e-5. Smaller moves are still applied
  // but not reported. The callback comes before the sphere is moved, so listeners still see its
  // old place.
  if (glm::dot(delta, delta) >= 1e-10f && onMovedPoint) onMovedPoint(point);
  sphere.SetPosition(hit.HitPosition);
  Node& node = GetNode();
  // Must follow SetPosition, since it reads the local position that results from it.
  point.UpdatePosiontAndNormal(sphere.LocalPosition(),
                               node.InverseTransformDirection(hit.HitNormal), node.LocalScale());
  UpdateLine();
}

// Puts the spheres' live local positions beside the stored ones; these include the node's scale,
// so the pairs differ unless that is 1.
std::string DistanceMeasurement::ToString() const {
  if (!startMeasurePoint || !endMeasurePoint || !measureLine) return {};
  const Vec3 s = startMeasurePoint->GetNode().LocalPosition();
  const Vec3 e = endMeasurePoint->GetNode().LocalPosition();
  const auto& a = startMeasurePoint->overlayPointModel();
  const auto& b = endMeasurePoint->overlayPointModel();
  using Model::Tools::FloatText;
  return Uid() + " Start --> LocalPosition: " + FloatText(s.x) + ", " + FloatText(s.y) + ", " +
         FloatText(s.z) + "\tEnd --> LocalPosition: " + FloatText(e.x) + ", " + FloatText(e.y) +
         ", " + FloatText(e.z) + " \n\t Point[0] --> " + FloatText(a.px) + ", " + FloatText(a.py) +
         ", " + FloatText(a.pz) + "\tPoint[1] --> " + FloatText(b.px) + ", " + FloatText(b.py) +
         ", " + FloatText(b.pz);
}

// --- Measure ---

void Measure::OnCreate() {
  Log::Debug("Measure Awake");
  MeasureSphere = Engine::Resources::Load(kSphereTemplate);
  // The root is a sibling of the tissue group, not a child, so the hit test does not take
  // measurements for tissues.
  measureNode = GetScene().CreateNode("Measure", GetNode().Parent());
  measureNode->SetLocalPosition(Vec3(0));
  // Skip(1) drops the first value delivered and DistinctUntilChanged drops repeats, so OnActive
  // runs only on real changes.
  active_ = ActiveSelf.AsObservable().DistinctUntilChanged().Skip(1).Subscribe(
      [this](bool on) { OnActive(on); });
}

void Measure::OnDestroy() {
  isDisposed_ = true;
  active_.Unsubscribe();
  if (disposable) disposable->Unsubscribe();
}

// Reaches only measurements created later; existing ones keep their study.
void Measure::SetARStudyGUID(const std::string& guid) {
  if (!guid.empty()) arStudyGUID = guid;
}

void Measure::SetVisible(bool visible) {
  Log::Debug(BoolText(visible));
}

void Measure::Synchronize() {
  Log::Debug("Synchronize");
}

// Hides every measurement through the common root; ActiveSelf and the tap subscription are not
// changed.
void Measure::Hide() {
  if (measureNode) measureNode->SetActive(false);
}

void Measure::Show() {
  if (measureNode) measureNode->SetActive(true);
}

// Equal rectangles are kept once, so a single removal undoes repeated adds. Removal needs exactly
// the same four values.
void Measure::AddInterceptTransform(const Engine::Vec4& rect) {
  if (std::find(InterceptTransforms.begin(), InterceptTransforms.end(), rect) ==
      InterceptTransforms.end())
    InterceptTransforms.push_back(rect);
}

void Measure::RemoveInterceptTransform(const Engine::Vec4& rect) {
  const auto it = std::find(InterceptTransforms.begin(), InterceptTransforms.end(), rect);
  if (it == InterceptTransforms.end()) return;
  Log::Debug("remove" + std::to_string(InterceptTransforms.size()));
  InterceptTransforms.erase(it);
}

void Measure::OnActive(bool on) {
  if (on) {
    if (!disposable) {
      // Restarts the count together with the placing, so the first tap after switching on is again
      // a start point.
      pointCount_ = 0;
      disposable = GetScene().GetTouch().OnFingerTap.Connect(
          [this](const Engine::Finger& finger) { OnTap(finger); });
    }
  } else {
    // Switching off discards a half-placed measurement. It is not in the finished list yet, so
    // only its start point is reported as deleted, before the node goes.
    if (distanceMeasurement) {
      if (distanceMeasurement->startMeasurePoint)
        OnDeletedPoint.Emit(*distanceMeasurement->startMeasurePoint);
      distanceMeasurement->GetNode().Destroy();
      distanceMeasurement = nullptr;
    }
    if (disposable) disposable->Unsubscribe();
    disposable.reset();
  }
  for (DistanceMeasurement* m : measureNode->GetComponentsInChildren<DistanceMeasurement>(true))
    m->SetActive(on);
}

// Template and material must be set before the first point, since NewSphere and BuildLine take
// them from the component.
DistanceMeasurement* Measure::NewMeasurement(const std::string& name) {
  Node* node = GetScene().CreateNode(name, measureNode);
  node->SetLocalPosition(Vec3(0));
  node->SetRotation(GetNode().Rotation());
  auto* m = node->AddComponent<DistanceMeasurement>();
  m->measureSphere = MeasureSphere;
  m->PureColorMaterial = PureColorMaterial;
  m->SetARStudyGUID(arStudyGUID);
  return m;
}

void Measure::OnTap(const Engine::Finger& finger) {
  const Engine::Vec2 p = finger.screenPosition;
  for (const Engine::Vec4& r : InterceptTransforms)
    if (p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w) return;
  const MeasureHitResult hit = TissueHit(GetScene(), GetNode(), p);
  if (!hit.HitTestSuccess) return;
  if (!distanceMeasurement) {
    distanceMeasurement = NewMeasurement(Text::NewGuid());
    // The node first gets a throwaway name, because the uid exists only once the component has
    // been constructed.
    distanceMeasurement->GetNode().SetName(distanceMeasurement->Uid());
    distanceMeasurement->onAddedPoint = [this](MeasurePoint& pt) { OnAddedPoint.Emit(pt); };
    distanceMeasurement->onDeletedPoint = [this](MeasurePoint& pt) { OnDeletedPoint.Emit(pt); };
  }
  distanceMeasurement->CreateMeasurePointWithHitInfo(hit);
  // An even count means a pair is complete: tap 1 leaves the measurement in placing, tap 2
  // finishes it, tap 3 starts the next.
  if (++pointCount_ % 2 == 0) {
    DistanceMeasurement* done = distanceMeasurement;
    // Once this is cleared, switching the tool off no longer discards the measurement.
    distanceMeasurement = nullptr;
    distanceMeasurements.push_back(done);
    HasChanged = true;
    Complete(*done);
  }
}

void Measure::Complete(DistanceMeasurement& m) {
  m.onDeletedLine = [this](DistanceMeasurement& line) {
    HasChanged = true;
    // The pointer leaves the list before the node is destroyed, so GetLineOverlays never meets a
    // dead measurement.
    std::erase(distanceMeasurements, &line);
    OnDeletedLine.Emit(line);
  };
  m.onMovedPoint = [this](MeasurePoint& pt) {
    HasChanged = true;
    OnMovedPoint.Emit(pt);
  };
  // Does not set HasChanged: a moved line either snaps back or is deleted, and deletion sets it.
  m.onMovedLine = [this](DistanceMeasurement& line) { OnMovedLine.Emit(line); };
  m.cancleMovedLine = [this](DistanceMeasurement& line) { CancleMovedLine.Emit(line); };
  m.SetHitTestParent(&GetNode());
}

// A measurement with only its first point placed is not in the list and so not written.
std::vector<DOs::AROverlayModel> Measure::GetLineOverlays() const {
  std::vector<DOs::AROverlayModel> out;
  for (const DistanceMeasurement* m : distanceMeasurements) out.push_back(m->OverlayModel());
  return out;
}

void Measure::AddLineOverlays(const std::vector<DOs::AROverlayModel>& overlays) {
  for (const DOs::AROverlayModel& overlay : overlays) {
    // SetOverlayModel would refuse such an overlay and leave an empty measurement in the list.
    if (overlay.points.size() != 2) continue;
    Log::Debug(measureNode->Name());
    DistanceMeasurement* m = NewMeasurement(overlay.uid.value_or(""));
    // Set before the model is applied, because the new spheres and line take their collider state
    // from it. Loading leaves HasChanged as it was.
    m->SetActive(ActiveSelf.Value());
    m->SetOverlayModel(&overlay);
    distanceMeasurements.push_back(m);
    Complete(*m);
  }
}

}  // namespace Orvanta::Panel
