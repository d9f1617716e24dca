/*
 * Builds the nodes behind the tools' view templates and hands the builder functions to the
 * resource loader. A builder takes a scene and a parent, creates its nodes under that parent and
 * returns the root. The materials come from two helpers here, one for plain colours and one for
 * faces with a stroke.
 */
#include "tools/tool_templates.h"

#include "engine/collider.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"
#include "engine/primitives.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/selection.h"
#include "tools/clip_box.h"
#include "tools/clip_plane_tool.h"
#include "tools/color_hex.h"

namespace Orvanta::Model::Tools {

using Engine::Color;
using Engine::Material;
using Engine::MeshRenderer;
using Engine::Node;
using Engine::Scene;

// Returns a new material on each call, so recolouring one handle or sphere leaves the others as
// they are.
std::shared_ptr<Material> MakePureColorMaterial(const Color& color) {
  auto m = std::make_shared<Material>(kTissueShader, "PureColor");
  m->SetColor("_Color", color);
  m->SetFloat("_Alpha", 1);
  // Source times 1 plus destination times 0: the colour replaces what is behind it.
  m->SetFloat("_SrcBlend", 1);
  m->SetFloat("_DstBlend", 0);
  m->EnableKeyword("_IGNOREVERTEXCOLOR_ON");
  return m;
}

namespace {

std::shared_ptr<Material> FaceMaterial(const Color& fill, const Color& stroke) {
  auto m = std::make_shared<Material>(kFaceShader, "ClipPlane");
  m->SetColor("_Color", fill);
  m->SetColor("_StrokeColor", stroke);
  m->SetFloat("_StrokeWidth", 0.004f);
  m->SetFloat("_Alpha", 1);
  // This pair goes with the Transparent queue set below; change the two together, or faces stop
  // mixing with the model drawn before them.
  m->SetFloat("_SrcBlend", 5);
  m->SetFloat("_DstBlend", 10);
  m->SetRenderQueue(Engine::RenderQueue::Transparent);
  return m;
}

// The fill has alpha 0 and the stroke is opaque white, so the outline is what marks the face.
Node* ClipPlaneFace(Scene& scene, Node* parent) {
  // A 10 × 10 quad facing +y, selectable through its collider.
  Node* face =
      Engine::Primitives::Create(scene, Engine::PrimitiveType::Quad, parent,
                                 FaceMaterial(Color(0, 0, 0, 0), Color(1, 1, 1, 1)), "ClipPlane");
  face->AddComponent<Engine::Selectable>();
  return face;
}

Node* ClipPlaneToolTemplate(Scene& scene, Node* parent) {
  const Color teal = ColorFromHex("#69D8C6");
  Node* root = scene.CreateNode("ClipPlaneTool", parent);
  // The manipulator is added before its parts exist. Its three pointers are filled in as each part
  // is made, and are complete only when this function returns.
  auto* manipulator = root->AddComponent<ClipPlaneManipulator>();

  // The plane itself takes no touches: only its handles do.
  Node* plane = scene.CreateNode("Plane", root);
  // Made from a bare renderer, with no Selectable added, so a finger on the plane does not pick
  // it.
  plane->AddComponent<MeshRenderer>(Engine::Primitives::QuadMesh(), FaceMaterial(teal, teal));
  auto* clipping = plane->AddComponent<ClippingPlane>();
  clipping->SetPlaneType(ClipPlaneType::Plane);
  manipulator->clippingPlane = clipping;

  Node* cylinder = Engine::Primitives::Create(scene, Engine::PrimitiveType::Cylinder, root,
                                              MakePureColorMaterial(teal), "CylinderHandler");
  cylinder->AddComponent<Engine::Selectable>();
  // Both colours are teal, so the cylinder looks the same in either state; the sphere below
  // changes between teal and white.
  cylinder->AddComponent<Engine::SelectableColor>(teal, teal);
  manipulator->CylinderHandler = cylinder;

  Node* sphere = Engine::Primitives::Create(scene, Engine::PrimitiveType::Sphere, root,
                                            MakePureColorMaterial(teal), "SphereHandler");
  sphere->AddComponent<Engine::Selectable>();
  sphere->AddComponent<Engine::SelectableColor>(teal, Color(1, 1, 1, 1));
  manipulator->SphereHandler = sphere;
  return root;
}

// A single selectable sphere; each one gets its own white material.
Node* MeasureSphere(Scene& scene, Node* parent) {
  Node* sphere =
      Engine::Primitives::Create(scene, Engine::PrimitiveType::Sphere, parent,
                                 MakePureColorMaterial(Color(1, 1, 1, 1)), "MeasureSphere");
  sphere->AddComponent<Engine::Selectable>();
  return sphere;
}

}  // namespace

// Passes on the functions only; no node is made here. Two paths come from constants of the tool
// classes, while the sphere's is a literal that has to match the path its user loads.
void RegisterToolTemplates() {
  Engine::Resources::Register(ClipBox::kFaceTemplate, ClipPlaneFace);
  Engine::Resources::Register(ClipPlaneTool::kTemplatePath, ClipPlaneToolTemplate);
  Engine::Resources::Register("Prefab/Components/MeasureSphere", MeasureSphere);
}

}  // namespace Orvanta::Model::Tools
