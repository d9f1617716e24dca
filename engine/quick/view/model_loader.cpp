/*
 * Turns model files or generated shapes into engine meshes, builds a centred scene from them and
 * places a camera around it. ImportModelFile and DemoModels both yield LoadedModel values;
 * BuildModelScene gives each one a node and a material from MakeTissueMaterial, then shifts the
 * group by the centre that RendererBounds measures. FitCamera comes last, since it needs the
 * bounds of the finished scene. The functions share no state, and the meshes are passed on by
 * shared pointer.
 */
#include "engine/quick/view/model_loader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"
#include "engine/primitives.h"
#include "engine/quick/material_state.h"
#include "engine/scene.h"
#include "import/importer/importer_factory.h"
#include "import/memory_stream.h"

namespace Orvanta::Engine::Quick::View {
namespace {

using Common::FileType;

// Ignores case, so ".ply" and ".Ply" both count as PLY. The lambda takes an unsigned char because
// toupper is undefined for negative values other than EOF.
FileType TypeOf(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext == ".PLY" ? FileType::PLY : FileType::STL;
}

}  // namespace

LoadedModel ImportModelFile(const std::filesystem::path& path) {
  auto stream = std::make_shared<Common::MemoryStream>(Common::MemoryStream::FromFile(path));
  // Importers only require that a display material is present.
  Common::ImporterConfig config(stream, TypeOf(path), std::make_shared<int>(0));
  config.MeshName = path.stem().string();
  auto importer = Common::ImporterFactory::CreateImporter(std::move(config));
  Common::ImportMeshResult result = importer->Import();

  LoadedModel model;
  // A name reported by the importer wins over the file's stem.
  model.name = result.MeshName.value_or(path.stem().string());
  model.lines = result.ObjectType == Common::ObjectType::FIBER;
  if (result.MeshGlobalColor) {
    const auto& c = *result.MeshGlobalColor;
    model.color = Color(c.r, c.g, c.b, c.a);
  }
  auto mesh = std::make_shared<Mesh>(model.name);
  std::vector<Vec3> positions;
  if (result.MeshVertices) {
    positions.reserve(result.MeshVertices->size());
    for (const auto& v : *result.MeshVertices) positions.emplace_back(v.x, v.y, v.z);
  }
  const size_t n = positions.size();
  mesh->SetPositions(std::move(positions));
  // Colours are kept only when there is exactly one per vertex; otherwise the mesh gets none.
  if (result.MeshColors && result.MeshColors->size() == n) {
    std::vector<Color32> colors;
    colors.reserve(n);
    for (const auto& c : *result.MeshColors) colors.push_back({c.r, c.g, c.b, c.a});
    mesh->SetColors(std::move(colors));
  }
  if (result.MeshTriangles) {
    std::vector<uint32_t> indices;
    indices.reserve(result.MeshTriangles->size());
    const size_t per = model.lines ? 2 : 3;
    // Drops an incomplete last primitive: 8 indices make two triangles and keep 6, while 7 indices
    // of a line model keep 6 for three lines.
    const size_t whole = result.MeshTriangles->size() / per * per;
    for (size_t i = 0; i < whole; ++i) {
      const int32_t index = (*result.MeshTriangles)[i];
      // The mesh receives only indices that name an existing vertex: with 4 vertices, 0 to 3 pass.
      // Anything else abandons the whole file.
      if (index < 0 || static_cast<size_t>(index) >= n)
        throw std::runtime_error("face index " + std::to_string(index) + " out of range");
      indices.push_back(static_cast<uint32_t>(index));
    }
    mesh->SetIndices(std::move(indices), model.lines ? Topology::Lines : Topology::Triangles);
  }
  // Normals are all or nothing: a wrong count or a single zero vector has the whole set
  // recomputed. Line models get no normals.
  if (!model.lines) {
    // Files may carry zero normals (STL facets often do): compute them then.
    const bool usable =
        result.MeshNormals && result.MeshNormals->size() == n &&
        std::none_of(result.MeshNormals->begin(), result.MeshNormals->end(),
                     [](const auto& v) { return v.x == 0 && v.y == 0 && v.z == 0; });
    if (usable) {
      std::vector<Vec3> normals;
      normals.reserve(n);
      for (const auto& v : *result.MeshNormals) normals.emplace_back(v.x, v.y, v.z);
      mesh->SetNormals(std::move(normals));
    } else {
      mesh->RecalculateNormals();
    }
  }
  model.mesh = std::move(mesh);
  return model;
}

std::vector<LoadedModel> DemoModels() {
  LoadedModel torus{"Torus", Primitives::MakeTorus(0.06f, 0.022f, 96, 48),
                    Color(0.85f, 0.36f, 0.32f, 1), false};
  {
    // Tilt the ring towards the camera so that its hole shows.
    const Quat tilt = AngleAxis(-60, kRight);
    // Works on copies and builds a new mesh from them. Normals turn by the same rotation as the
    // positions, which keeps their length and their angle to the surface.
    std::vector<Vec3> p = torus.mesh->Positions(), n = torus.mesh->Normals();
    for (Vec3& v : p) v = tilt * v;
    for (Vec3& v : n) v = tilt * v;
    auto indices = torus.mesh->Indices();
    torus.mesh = std::make_shared<Mesh>("Torus");
    torus.mesh->SetPositions(std::move(p));
    torus.mesh->SetNormals(std::move(n));
    torus.mesh->SetIndices(std::move(indices));
  }
  // The alpha of 0.5 makes this the blended model of the demo, beside the opaque torus.
  LoadedModel sphere{"Sphere", Primitives::MakeSphere(0.035f, 64, 32),
                     Color(0.95f, 0.8f, 0.3f, 0.5f), false};
  // Move the sphere beside the torus by its vertices, so the scene stays one group.
  std::vector<Vec3> moved = sphere.mesh->Positions();
  for (Vec3& p : moved) p += Vec3(0.09f, 0.02f, 0);
  // Moving a shape changes neither its normals nor its connectivity, so both are taken over as
  // they are.
  auto normals = sphere.mesh->Normals();
  auto indices = sphere.mesh->Indices();
  sphere.mesh = std::make_shared<Mesh>("Sphere");
  sphere.mesh->SetPositions(std::move(moved));
  sphere.mesh->SetNormals(std::move(normals));
  sphere.mesh->SetIndices(std::move(indices));
  return {torus, sphere};
}

std::shared_ptr<Material> MakeTissueMaterial(const LoadedModel& model) {
  auto material = std::make_shared<Material>(std::string(kTissueShader), model.name);
  material->EnableKeyword("_NORMAL_ON");
  // Vertex colours count only when the file gave no whole-object colour. With neither, the keyword
  // is set and the default opaque colour applies.
  const bool vertexColors = !model.color && !model.mesh->Colors().empty();
  if (!vertexColors) material->EnableKeyword("_IGNOREVERTEXCOLOR_ON");
  const Color color = model.color.value_or(Color(0.9f, 0.75f, 0.65f, 1));
  material->SetColor("_Color", color);
  material->SetFloat("_Alpha", color.a);
  // Queue and blend factors must switch together. The demo sphere with alpha 0.5 gets the
  // AlphaTest queue with factors 5 and 10; the torus with alpha 1 gets Geometry with 1 and 0.
  const bool transparent = color.a < 1;
  material->SetRenderQueue(transparent ? RenderQueue::AlphaTest : RenderQueue::Geometry);
  material->SetFloat("_SrcBlend", transparent ? 5.0f : 1.0f);
  material->SetFloat("_DstBlend", transparent ? 10.0f : 0.0f);
  return material;
}

Bounds RendererBounds(const Node& root) {
  bool any = false;
  Bounds bounds;
  for (const MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
    // A renderer without vertices has no extent and must not affect the union.
    if (!r->GetMesh() || r->GetMesh()->VertexCount() == 0) continue;
    const Bounds b = r->WorldBounds();
    // The first box replaces the default one; merging into the default would pull the origin into
    // the result.
    if (!any) {
      bounds = b;
      any = true;
    } else {
      bounds.Encapsulate(b);
    }
  }
  return bounds;
}

Node* BuildModelScene(Scene& scene, const std::vector<LoadedModel>& models) {
  Node* modelGroup = scene.CreateNode("ModelGroup");
  Node* tissues = modelGroup->CreateChild("TissueGroup");
  for (const LoadedModel& model : models) {
    Node* node = tissues->CreateChild(model.name);
    node->AddComponent<MeshRenderer>(model.mesh, MakeTissueMaterial(model));
    // Only triangle meshes with at least one face get a collider.
    if (!model.lines && model.mesh->PrimitiveCount() > 0) node->AddComponent<MeshCollider>();
  }
  // Measured once all models are in place and before the group has moved: a centre of (1, 2, 3)
  // gives the offset (-1, -2, -3).
  tissues->SetLocalPosition(-RendererBounds(*tissues).center);
  return modelGroup;
}

void FitCamera(Camera& camera, const Bounds& bounds, float aspect) {
  // The floor keeps the distance and the clip planes above zero for a single point or empty
  // bounds.
  const float radius = std::max(glm::length(bounds.extents), 1e-4f);
  const float vertical = camera.FieldOfView() * kDeg2Rad;
  // Derives the horizontal angle from the vertical one. With 60 degrees and an aspect of 0.462 it
  // is about 29.9 degrees, so the horizontal angle decides.
  const float horizontal = 2.0f * std::atan(std::tan(vertical / 2) * std::max(aspect, 1e-3f));
  const float fov = std::min(vertical, horizontal);
  // Sine rather than tangent, because the sphere must touch the side planes of the view and not
  // just fit at its centre's depth. Radius 1 and 29.9 degrees give about 3.88.
  const float distance = radius / std::sin(fov / 2);
  Node& node = camera.GetNode();
  node.SetPosition(bounds.center - kForward * distance);
  node.SetRotation(Identity());
  // The near plane lies halfway to the front of the sphere: radius 1 at distance 3.88 gives 1.44
  // near and about 19.5 far. The 0.01 term keeps it positive when the camera is close to the
  // sphere or inside it.
  camera.SetNearClipPlane(std::max(distance - radius, distance * 0.01f) * 0.5f);
  camera.SetFarClipPlane((distance + radius) * 4);
}

}  // namespace Orvanta::Engine::Quick::View
