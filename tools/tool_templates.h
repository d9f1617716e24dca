#pragma once
// The view templates of the tools, registered with the engine's resource loader:
// "Prefab/ClipPlane" (a clip-box face), "Prefab/ClipPlaneTool" (the oblique plane with
// its two handles) and "Prefab/Components/MeasureSphere" (a measurement end point).
#include <memory>

#include "engine/material.h"

namespace Orvanta::Model::Tools {

inline constexpr const char* kTissueShader = "Orvanta/Tissue";
inline constexpr const char* kFaceShader = "Orvanta/Face";

// Registers the three templates (again: replaces them). Call once at start-up.
void RegisterToolTemplates();

// An unlit, opaque material of one colour (lines, handles, spheres).
std::shared_ptr<Engine::Material> MakePureColorMaterial(const Engine::Color& color);

}  // namespace Orvanta::Model::Tools
