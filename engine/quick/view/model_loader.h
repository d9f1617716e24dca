#pragma once
// The model side of orvanta-view: model files imported into an engine scene, centred, and
// the camera fitted around them. Plain C++ (engine and import only).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/material.h"
#include "engine/math.h"
#include "engine/mesh.h"

namespace Orvanta::Engine {
class Camera;
class Node;
class Scene;
}  // namespace Orvanta::Engine

namespace Orvanta::Engine::Quick::View {

struct LoadedModel {
  std::string name;
  std::shared_ptr<Mesh> mesh;
  std::optional<Color> color;  // whole-object colour from the file
  bool lines = false;          // fibres
};

// Imports one PLY or STL file (by extension, as the importers decide) through the import
// layer; the mesh is in metres. Throws what the import layer throws.
LoadedModel ImportModelFile(const std::filesystem::path& path);

// A torus and a sphere beside it, for trying the viewer without files.
std::vector<LoadedModel> DemoModels();

// The viewer's material: the tissue shader with normal shading; whole-object colours win
// over vertex colours, and colours with alpha below 1 draw blended (queue 2450).
std::shared_ptr<Material> MakeTissueMaterial(const LoadedModel& model);

// "ModelGroup" (at the origin) / "TissueGroup" (offset so that the union of the models'
// bounds is centred on the origin) / one node per model with renderer and mesh collider.
Node* BuildModelScene(Scene& scene, const std::vector<LoadedModel>& models);

// Places `camera` on the -Z side of the bounds, looking along +Z, at the distance at which
// the bounding sphere fits the narrower field of view; near and far planes around it.
void FitCamera(Camera& camera, const Bounds& bounds, float aspect);

// World bounds of every renderer under `root` (empty bounds at the origin when none).
Bounds RendererBounds(const Node& root);

}  // namespace Orvanta::Engine::Quick::View
