#include "app/view/view_scene.h"

#include <algorithm>

#include "app/view/view_window.h"
#include "engine/mesh_renderer.h"
#include "engine/quick/view/view_manipulator.h"
#include "tools/clip_box.h"
#include "tools/tool_templates.h"

namespace Orvanta::App::View {

ViewScene::ViewScene(Platform::QtScheduler& s, const ViewOptions& options)
    : scheduler(s), scene(&s), model(scene, Panel::Component::MakeModelMaterial()) {
  scene.SetScreen(static_cast<float>(options.width), static_cast<float>(options.height));
  camera = scene.CreateNode("Main Camera")->AddComponent<Engine::Camera>();
  camera->SetBackgroundColor(kViewBackground);
  camera->SetNearClipPlane(0.01f);
  camera->SetFarClipPlane(100);
}

namespace {
// The shader's plane slots, as the tools use them.
constexpr std::array<std::pair<const char*, const char*>, 7> kPlaneSlots{{
    {"_CLIPPING_PLANE", "_ClipPlane"},
    {"_CLIPPING_PLANE_TOP", "_ClipPlaneTop"},
    {"_CLIPPING_PLANE_BOTTOM", "_ClipPlaneBottom"},
    {"_CLIPPING_PLANE_LEFT", "_ClipPlaneLeft"},
    {"_CLIPPING_PLANE_RIGHT", "_ClipPlaneRight"},
    {"_CLIPPING_PLANE_FRONT", "_ClipPlaneFront"},
    {"_CLIPPING_PLANE_BACK", "_ClipPlaneBack"},
}};

void ApplyLooks(const Panel::Component::ModelScene& model, const ViewOptions& options) {
  for (const auto* list : {&model.TissueControllers(), &model.NeedleControllers()}) {
    for (Panel::Component::EffectController* c : *list) {
      Engine::MeshRenderer* renderer = c->meshRenderer();
      if (!renderer) continue;
      if (options.alpha) {
        // Opacity applies to a whole-object colour: tissues without one take the
        // material's.
        if (!c->MaterialColor()) c->SetMaterialColor(renderer->GetMaterial()->GetColor("_Color"));
        c->SetAlpha(*options.alpha);
      }
      if (options.clipPlanes.empty()) continue;
      Engine::PropertyBlock block;
      renderer->GetPropertyBlock(block);
      for (size_t i = 0; i < options.clipPlanes.size(); ++i) {
        const auto& p = options.clipPlanes[i];
        const Engine::Vec3 n = glm::normalize(Engine::Vec3(p[0], p[1], p[2]));
        const float w = p[3] / glm::length(Engine::Vec3(p[0], p[1], p[2]));
        renderer->GetMaterial()->EnableKeyword(kPlaneSlots[i].first);
        block.SetVector(kPlaneSlots[i].second, Engine::Vec4(n, w));
      }
      renderer->SetPropertyBlock(block);
    }
  }
}
// The clip box tool as the model page starts it, each face moved in by its fraction of
// the box's edge.
void AddClipBox(const Panel::Component::ModelScene& model, const std::array<float, 6>& inset) {
  Model::Tools::RegisterToolTemplates();
  std::vector<Engine::MeshRenderer*> renderers;
  for (auto* c : model.TissueControllers())
    if (c->meshRenderer()) renderers.push_back(c->meshRenderer());
  auto* box = model.TissueGroup()->AddComponent<Model::Tools::ClipBox>();
  box->SetClippedRenderers(&renderers);
  box->SetActive(true);
  const float e = box->edgeLength();
  // Top, right and back lie on the positive side of their axes.
  box->SetOffset(
      {-inset[0] * e, inset[1] * e, inset[2] * e, -inset[3] * e, inset[4] * e, -inset[5] * e});
}
}  // namespace

int ViewScene::Show(const ViewOptions& options, Framing framing, SceneWindow* window) {
  const Engine::Bounds bounds = model.Complete(
      *camera, static_cast<float>(options.width) / static_cast<float>(options.height));
  // The camera fits the model's bounding sphere about the group's centre, so the turned
  // model stays inside the view.
  if (framing == Framing::ThreeQuarter)
    model.ModelGroup()->SetRotation(Engine::AngleAxis(30, Engine::kRight) *
                                    Engine::AngleAxis(-45, Engine::kUp));
  ApplyLooks(model, options);
  if (options.clipBox) AddClipBox(model, options.clipBoxInset);
  model.ModelGroup()->AddComponent<Engine::Quick::View::ViewManipulator>(
      camera, std::max(glm::length(bounds.extents), 1e-4f));
  const WindowOptions shown{options.width, options.height, options.screenshot, model.ObjectCount()};
  return window ? window->Run(scene, scheduler, shown) : ShowScene(scene, scheduler, shown);
}

}  // namespace Orvanta::App::View
