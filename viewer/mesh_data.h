#pragma once
// One displayable object built from a model file: a triangle mesh, one puncture-needle
// cylinder, or a fibre line set. Arrays are the import result's, moved in, not copied.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "import/importer/importer_types.h"
#include "import/mesh_types.h"

namespace Orvanta::Common {

struct MeshData {
  std::string Name;  // tissue name; needles: followed by the needle's index
  std::optional<std::string> MeshModifiedName;
  Common::ObjectType Type = Common::ObjectType::TRIMESH;
  std::string ID;  // a new GUID for every record
  float Volume = 0;
  std::string TissueID;
  Engine::Quat Rotation = Engine::Identity();  // needles
  Engine::Vec3 Position{0};                    // needles: cylinder centre
  Engine::Vec3 LocalScale{1};                  // needles
  std::optional<Common::Color32Array> Colors32;
  std::optional<Common::Vector3Array> Normals;
  // Three indices per triangle, or two per segment for fibres.
  std::optional<Common::IndexArray> Triangles;
  std::optional<Common::Vector3Array> Vertices;
  // The engine's mesh of the arrays above, when built ahead (ModelScene::BuildMesh); the
  // arrays may be gone then.
  std::shared_ptr<Engine::Mesh> Mesh;
  Engine::MeshRenderer* MeshRenderer = nullptr;  // set when the object is built
  bool ReceiveShadows = true;
  Engine::ShadowCastingMode ShadowCastingMode = Engine::ShadowCastingMode::On;
  std::optional<Common::Color> MaterialColor;  // whole-object colour
  Engine::Vec3 OriginEntryPosition{0};         // needles: extended entry point
  Engine::Vec3 OriginTargetPosition{0};        // needles
  Engine::Vec3 OriginPosition{0};              // needles: the midpoint
  int32_t level = 0;
};

}  // namespace Orvanta::Common
