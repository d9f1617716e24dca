#pragma once
// The engine's standard shapes. Meshes are shared (one instance per shape per process).
//  - Cylinder: diameter 1, height 2 along +Y, centred; capsule collider (r 0.5, h 2, Y).
//  - Sphere: diameter 1, centred; sphere collider (r 0.5).
//  - Quad: 10 x 10 in the x-z plane facing +Y, centred; mesh collider.
#include <memory>
#include <string>

#include "engine/material.h"
#include "engine/mesh.h"

namespace Orvanta::Engine {

class Node;
class Scene;

enum class PrimitiveType { Cylinder, Sphere, Quad };

namespace Primitives {

std::shared_ptr<Mesh> CylinderMesh();
std::shared_ptr<Mesh> SphereMesh();
std::shared_ptr<Mesh> QuadMesh();
std::shared_ptr<Mesh> GetMesh(PrimitiveType type);

// A node named after the shape (unless `name` is given) with a MeshRenderer using
// `material` and the shape's collider.
Node* Create(Scene& scene, PrimitiveType type, Node* parent = nullptr,
             std::shared_ptr<Material> material = nullptr, std::string name = {});

// Building blocks, also for tests: a UV sphere and a torus with the given tessellation.
std::shared_ptr<Mesh> MakeSphere(float radius, int longitudes, int latitudes);
// The same sphere with its seam and poles sharing their vertices: closed by index, as
// imported tissues are (a UV sphere of MakeSphere has a seam of its own).
std::shared_ptr<Mesh> MakeClosedSphere(float radius, int longitudes, int latitudes);
std::shared_ptr<Mesh> MakeTorus(float majorRadius, float minorRadius, int majorSegments,
                                int minorSegments);

}  // namespace Primitives
}  // namespace Orvanta::Engine
