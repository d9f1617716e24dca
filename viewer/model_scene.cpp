/*
 * Turns mesh records into nodes of the engine's scene and keeps a controller for each one, from
 * which the save record and the triangle count are later taken. The model group starts inactive,
 * so the objects HandleMeshData adds stay unseen until Complete shows the group, centres the
 * objects and fits the camera. Complete keeps that order because the fit needs the box that the
 * centring finds. The two controller lists hold plain pointers to components of the nodes, so
 * BuildTissueChange skips a controller that was destroyed in the meantime.
 */
#include "viewer/model_scene.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "core/log/log.h"
#include "core/parallel/parallel.h"
#include "engine/collider.h"
#include "engine/mesh.h"
#include "engine/mesh_renderer.h"
#include "engine/primitives.h"
#include "import/large_array.h"
#include "viewer/model_parser.h"

namespace Orvanta::Panel::Component {
using Common::MeshData;
using Common::ObjectType;
using Engine::Bounds;
using Engine::Vec3;

namespace {

// Any shader name but the face material's draws with the tissue shader.
constexpr const char* kTissueShaderName = "Orvanta/Tissue";

Engine::Color ToColor(const Common::Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// The engine's arrays are filled in one pass, without a zero fill first; the pages of a
// large one are taken by all threads before (its page faults cost more than the copy).
template <class To, class From>
std::vector<To> CopyLarge(const From* first, size_t n) {
  // The order matters: the reserve fixes the memory block, the populate touches the pages of that
  // block, and assign then fills it without a new allocation because n elements already fit.
  std::vector<To> out;
  Common::ReserveLarge(out, n);
  Common::PopulateShared({{out.data(), n * sizeof(To)}}, Common::ParallelThreads());
  out.assign(first, first + n);
  return out;
}

std::vector<Vec3> ToVec3s(const Common::Vector3Array& v) {
  // The cast reads the record's vectors as engine vectors in place. The assert compares sizes
  // alone, so a change to either struct must also keep the members in the same order and of the
  // same type.
  static_assert(sizeof(Vec3) == sizeof(Common::Vector3));
  return CopyLarge<Vec3>(reinterpret_cast<const Vec3*>(v.data()), v.size());
}

// These types are drawn as triangles, take normals and get a collider; a mesh of any other type is
// drawn as lines.
bool IsTriangleType(ObjectType t) {
  return t == ObjectType::TRIMESH || t == ObjectType::Tumor || t == ObjectType::Prosthesis;
}

// For example 0.75 gives 191.25 and is stored as 191, while 1.2 gives 306 and is held at 255.
int32_t ToByte(float v) {
  // Truncated toward zero as the save has always done, within what a colour can hold.
  return std::clamp(static_cast<int32_t>(v * 255), 0, 255);
}

}  // namespace

// Vertex colours are ignored at first, so an object shows the material's colour; HandleMeshData
// turns that off for a fibre without a MaterialColor.
std::shared_ptr<Engine::Material> MakeModelMaterial() {
  auto material = std::make_shared<Engine::Material>(kTissueShaderName, "ModelMaterial");
  material->SetColor("_Color", Engine::Color(0.9f, 0.75f, 0.65f, 1));
  material->SetFloat("_Alpha", 1);
  material->SetFloat("_SrcBlend", 1);
  material->SetFloat("_DstBlend", 0);
  material->EnableKeyword("_NORMAL_ON");
  material->EnableKeyword("_IGNOREVERTEXCOLOR_ON");
  return material;
}

ModelScene::ModelScene(Engine::Scene& scene, std::shared_ptr<Engine::Material> modelMaterial)
    : scene_(scene), material_(std::move(modelMaterial)) {
  modelGroup_ = scene_.CreateNode("ModelGroup");
  modelGroup_->SetActive(false);
  tissueGroup_ = modelGroup_->CreateChild("TissueGroup");
  needleGroup_ = modelGroup_->CreateChild("PunctureNeedleGroup");
}

ModelScene::~ModelScene() {
  if (!modelGroup_->IsDestroyed()) modelGroup_->Destroy();
}

// Copies the arrays the record has into a new mesh and skips the absent ones. A
// std::invalid_argument from the mesh setters becomes a MeshLoadError with the record's name, so
// the caller can tell which tissue failed.
std::shared_ptr<Engine::Mesh> ModelScene::BuildMesh(const MeshData& record) {
  auto mesh = std::make_shared<Engine::Mesh>(record.Name);
  try {
    if (record.Vertices) mesh->SetPositions(ToVec3s(*record.Vertices));
    if (record.Colors32) {
      static_assert(sizeof(Engine::Color32) == sizeof(Common::Color32));
      mesh->SetColors(CopyLarge<Engine::Color32>(
          reinterpret_cast<const Engine::Color32*>(record.Colors32->data()),
          record.Colors32->size()));
    }
    const bool triangles = IsTriangleType(record.Type);
    if (triangles && record.Normals) mesh->SetNormals(ToVec3s(*record.Normals));
    if (record.Triangles) {
      mesh->SetIndices(CopyLarge<uint32_t>(record.Triangles->data(), record.Triangles->size()),
                       triangles ? Engine::Topology::Triangles : Engine::Topology::Lines);
    }
  } catch (const std::invalid_argument& e) {
    throw Common::MeshLoadError(record.Name, e.what());
  }
  return mesh;
}

EffectController* ModelScene::HandleMeshData(MeshData& record) {
  Engine::Node* node = nullptr;
  if (record.Type == ObjectType::PUNCTURE_NEEDLE) {
    node = Engine::Primitives::Create(scene_, Engine::PrimitiveType::Cylinder, needleGroup_,
                                      material_, record.Name);
    node->SetLocalPositionAndRotation(record.Position, record.Rotation);
    node->SetLocalScale(record.LocalScale);
    auto* renderer = node->GetComponent<Engine::MeshRenderer>();
    renderer->SetReceiveShadows(record.ReceiveShadows);
    renderer->SetShadowCasting(record.ShadowCastingMode);
    if (record.MaterialColor)
      renderer->GetMaterial()->SetColor("_Color", ToColor(*record.MaterialColor));
    Log::Debug("穿刺针颜色 = " + (record.MaterialColor
                                      ? Engine::ToString(ToColor(*record.MaterialColor))
                                      : std::string("none")));
    record.MeshRenderer = renderer;
  } else {
    // A mesh built beforehand is used as it is. Otherwise it is built here, before the node is
    // created, so a record that throws leaves no empty node in the group.
    const std::shared_ptr<Engine::Mesh> mesh = record.Mesh ? record.Mesh : BuildMesh(record);
    node = tissueGroup_->CreateChild(record.Name);
    auto* renderer = node->AddComponent<Engine::MeshRenderer>(mesh, material_);
    if (IsTriangleType(record.Type)) {
      if (record.MaterialColor)
        renderer->GetMaterial()->SetColor("_Color", ToColor(*record.MaterialColor));
      node->AddComponent<Engine::MeshCollider>();
    }
    record.MeshRenderer = renderer;
  }

  auto* c = node->AddComponent<EffectController>();
  c->Type = record.Type;
  c->ID = record.ID;
  c->displayName = record.Name;
  c->modifiedName = record.MeshModifiedName;
  c->Level = record.level;
  const bool fiber = record.Type == ObjectType::FIBER;
  // A fibre with a MaterialColor is drawn in that one colour, so its vertex colours are ignored;
  // without one its vertex colours have to be switched on. Normals are off both ways, because
  // BuildMesh passes none on for lines.
  if (record.MaterialColor) {
    c->SetMaterialColor(ToColor(*record.MaterialColor));
    c->SetAlpha(record.MaterialColor->a);
    if (fiber) {
      c->SetIgnoreVertexColor(true);
      c->SetNormalEnabled(false);
    }
  } else if (fiber) {
    c->SetAlpha(1);
    c->SetIgnoreVertexColor(false);
    c->SetNormalEnabled(false);
  }
  c->Volume = record.Volume;
  c->TissueID = record.TissueID;
  (record.Type == ObjectType::PUNCTURE_NEEDLE ? needles_ : tissues_).push_back(c);
  return c;
}

Bounds ModelScene::RecalculateMeshVectices() {
  const auto controllers = modelGroup_->GetComponentsInChildren<EffectController>(true);
  bool any = false;
  Bounds bounds;
  for (const EffectController* c : controllers) {
    const Engine::MeshRenderer* r = c->meshRenderer();
    // An object without vertices has no place to add to the model's box.
    if (!r || !r->GetMesh() || r->GetMesh()->VertexCount() == 0) continue;
    const Bounds b = r->WorldBounds();
    if (!any) {
      bounds = b;
      any = true;
    } else {
      bounds.Encapsulate(b);
    }
  }
  if (!any) return Bounds();
  // With the group at the origin and the box centred at (10, 0, -4), each object moves by (-10, 0,
  // 4). Objects without vertices move too, so the parts keep their places relative to each other.
  const Vec3 offset = modelGroup_->Position() - bounds.center;
  for (EffectController* c : controllers) {
    Engine::Node& node = c->GetNode();
    node.SetPosition(node.Position() + offset);
  }
  return bounds;
}

void ModelScene::FitCamera(Engine::Camera& camera, const Bounds& bounds, float aspect) {
  // The narrower view angle decides. With 60 degrees vertically and an aspect of 0.5 the
  // horizontal angle is about 32.2 degrees, so a sphere of radius 1 needs 1 / sin(16.1) = 3.6
  // units. The lower limit on the aspect keeps the angle, and so the divisor, above zero.
  const float radius = glm::length(bounds.extents);
  const float vertical = camera.FieldOfView() * Engine::kDeg2Rad;
  const float horizontal = 2.0f * std::atan(std::tan(vertical / 2) * std::max(aspect, 1e-3f));
  const float fov = std::min(vertical, horizontal);
  float distance = radius / std::sin(fov / 2);
  // The nearest point of the sphere stays beyond the near plane.
  if (distance - radius < camera.NearClipPlane()) distance = camera.NearClipPlane() + radius;
  // The far plane is only ever pushed out here, to twice the distance needed, and is not pulled
  // back for a small model.
  if (distance + radius > camera.FarClipPlane()) camera.SetFarClipPlane((distance + radius) * 2);
  camera.GetNode().SetPosition(Vec3(0, 0, -distance));
}

Bounds ModelScene::Complete(Engine::Camera& camera, float aspect) {
  modelGroup_->SetActive(true);
  const Bounds bounds = RecalculateMeshVectices();
  FitCamera(camera, bounds, aspect);
  return bounds;
}

DOs::TissueChange ModelScene::BuildTissueChange(const std::string& arStudyGUID,
                                                const std::string& userId,
                                                const AlphaReader& userAlpha) const {
  DOs::TissueChange change;
  change.arStudyGUID = arStudyGUID;
  change.userID = userId;
  for (const auto* list : {&tissues_, &needles_}) {
    for (const EffectController* c : *list) {
      if (c->IsDestroyed()) continue;
      DOs::TissueChangeInfo info;
      info.name = c->displayName;
      info.modifiedName = c->modifiedName;
      // A controller without a colour leaves modifiedColor unset; the names are saved either way.
      if (const auto& color = c->MaterialColor())
        info.modifiedColor =
            std::vector<int32_t>{ToByte(color->r), ToByte(color->g), ToByte(color->b),
                                 ToByte(userAlpha ? userAlpha(*c) : c->Alpha())};
      change.tissueChangeInfos.push_back(std::move(info));
    }
  }
  return change;
}

// Fibres are drawn as lines and add nothing, while a needle's cylinder counts if its mesh is made
// of triangles.
size_t ModelScene::TriangleCount() const {
  size_t n = 0;
  for (const auto* list : {&tissues_, &needles_})
    for (const EffectController* c : *list)
      if (const auto* r = c->meshRenderer();
          r && r->GetMesh() && r->GetMesh()->GetTopology() == Engine::Topology::Triangles)
        n += r->GetMesh()->PrimitiveCount();
  return n;
}

}  // namespace Orvanta::Panel::Component
