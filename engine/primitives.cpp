/*
 * Builds indexed meshes for simple shapes and creates ready-made nodes from them. Each builder
 * fills positions and normals first, then indices that refer to them by a fixed layout, so the
 * vertex loops and index formulas must change together. Create() picks a shared mesh by type, adds
 * a renderer for it and then a collider of matching size.
 */
#include "engine/primitives.h"

#include <cmath>

#include "engine/collider.h"
#include "engine/mesh_renderer.h"
#include "engine/scene.h"

namespace Orvanta::Engine::Primitives {

namespace {

// Triangles are wound so that cross(v1 - v0, v2 - v0) points outwards.
std::shared_ptr<Mesh> BuildCylinder(int segments) {
  std::vector<Vec3> p, n;
  std::vector<uint32_t> idx;
  const float r = 0.5f, h = 1.0f;
  // Side: duplicated seam so normals stay smooth around and flat at the caps.
  for (int i = 0; i <= segments; ++i) {
    // The last step reaches the full circle and repeats the first position, so 32 segments give 33
    // columns.
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    Vec3 dir(std::cos(a), 0, std::sin(a));
    p.push_back(dir * r + Vec3(0, -h, 0));
    n.push_back(dir);
    p.push_back(dir * r + Vec3(0, h, 0));
    n.push_back(dir);
  }
  for (int i = 0; i < segments; ++i) {
    // Each column holds its bottom vertex, then its top one, so column i starts at 2 * i. For i =
    // 1 the corners are 2, 3, 4 and 5.
    uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    idx.insert(idx.end(), {b0, t0, b1, b1, t0, t1});
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap == 0 ? h : -h;
    Vec3 normal(0, cap == 0 ? 1.0f : -1.0f, 0);
    // Must be read before the centre is pushed; the rim then starts at center + 1. With 32
    // segments the side takes 66 vertices, so the top centre is 66, its rim 67 to 99, and the
    // bottom centre 100.
    uint32_t center = static_cast<uint32_t>(p.size());
    p.push_back({0, y, 0});
    n.push_back(normal);
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      p.push_back({std::cos(a) * r, y, std::sin(a) * r});
      n.push_back(normal);
    }
    for (int i = 0; i < segments; ++i) {
      uint32_t a = center + 1 + i, b = a + 1;
      // Seen from above, the two caps need opposite orders for both to face outwards.
      if (cap == 0) {
        idx.insert(idx.end(), {center, b, a});
      } else {
        idx.insert(idx.end(), {center, a, b});
      }
    }
  }
  auto mesh = std::make_shared<Mesh>("Cylinder");
  mesh->SetPositions(std::move(p));
  mesh->SetNormals(std::move(n));
  mesh->SetIndices(std::move(idx));
  return mesh;
}

// Builds a 10 by 10 square in the XZ plane around the origin, wound to face up only.
std::shared_ptr<Mesh> BuildQuad() {
  auto mesh = std::make_shared<Mesh>("Quad");
  mesh->SetPositions({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}});
  mesh->SetNormals({kUp, kUp, kUp, kUp});
  mesh->SetIndices({0, 1, 2, 0, 2, 3});
  return mesh;
}

}  // namespace

// Builds a grid of latitude rows with a repeated seam column and a full row of vertices at each
// pole. A 32 by 16 sphere has 33 * 17 = 561 vertices.
std::shared_ptr<Mesh> MakeSphere(float radius, int longitudes, int latitudes) {
  std::vector<Vec3> p, n;
  std::vector<uint32_t> idx;
  for (int lat = 0; lat <= latitudes; ++lat) {
    float theta = kPi * static_cast<float>(lat) / static_cast<float>(latitudes);  // from +Y
    for (int lon = 0; lon <= longitudes; ++lon) {
      float phi = 2 * kPi * static_cast<float>(lon) / static_cast<float>(longitudes);
      Vec3 dir(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      p.push_back(dir * radius);
      n.push_back(dir);
    }
  }
  const uint32_t row = static_cast<uint32_t>(longitudes + 1);
  for (int lat = 0; lat < latitudes; ++lat)
    for (int lon = 0; lon < longitudes; ++lon) {
      uint32_t a = lat * row + lon, b = a + 1, c = a + row, d = c + 1;
      // In the first band a and b both lie on the pole, and in the last band c and d do. The
      // triangle holding both would have no area, so it is left out.
      if (lat != 0) idx.insert(idx.end(), {a, b, c});
      if (lat != latitudes - 1) idx.insert(idx.end(), {b, d, c});
    }
  auto mesh = std::make_shared<Mesh>("Sphere");
  mesh->SetPositions(std::move(p));
  mesh->SetNormals(std::move(n));
  mesh->SetIndices(std::move(idx));
  return mesh;
}

// Uses each position once, with single pole vertices and no seam, so neighbouring triangles share
// indices. A 32 by 16 sphere has 2 + 15 * 32 = 482 vertices. It needs at least 2 latitudes, since
// the caps are joined to a ring between the poles.
std::shared_ptr<Mesh> MakeClosedSphere(float radius, int longitudes, int latitudes) {
  std::vector<Vec3> p, n;
  auto add = [&](float theta, float phi) {
    const Vec3 dir(std::sin(theta) * std::cos(phi), std::cos(theta),
                   std::sin(theta) * std::sin(phi));
    p.push_back(dir * radius);
    n.push_back(dir);
  };
  add(0, 0);  // the north pole is vertex 0
  for (int lat = 1; lat < latitudes; ++lat)
    for (int lon = 0; lon < longitudes; ++lon)
      add(kPi * static_cast<float>(lat) / static_cast<float>(latitudes),
          2 * kPi * static_cast<float>(lon) / static_cast<float>(longitudes));
  add(kPi, 0);  // the south pole is the last
  const uint32_t south = static_cast<uint32_t>(p.size() - 1);
  auto at = [&](int lat, int lon) {
    // Rings count from 1 because vertex 0 is the pole. The remainder closes each ring: with 32
    // longitudes, at(1, 32) is vertex 1 again.
    return static_cast<uint32_t>(1 + (lat - 1) * longitudes + (lon % longitudes));
  };
  std::vector<uint32_t> idx;
  for (int lon = 0; lon < longitudes; ++lon) {
    idx.insert(idx.end(), {0u, at(1, lon + 1), at(1, lon)});
    // Covers the bands between the first and last rings; with 2 latitudes there are none and the
    // caps meet at one ring.
    for (int lat = 1; lat < latitudes - 1; ++lat) {
      const uint32_t a = at(lat, lon), b = at(lat, lon + 1), c = at(lat + 1, lon),
                     d = at(lat + 1, lon + 1);
      idx.insert(idx.end(), {a, b, c, b, d, c});
    }
    idx.insert(idx.end(), {at(latitudes - 1, lon), at(latitudes - 1, lon + 1), south});
  }
  auto mesh = std::make_shared<Mesh>("Sphere");
  mesh->SetPositions(std::move(p));
  mesh->SetNormals(std::move(n));
  mesh->SetIndices(std::move(idx));
  return mesh;
}

std::shared_ptr<Mesh> MakeTorus(float majorRadius, float minorRadius, int majorSegments,
                                int minorSegments) {
  std::vector<Vec3> p, n;
  std::vector<uint32_t> idx;
  for (int i = 0; i < majorSegments; ++i) {
    float u = 2 * kPi * static_cast<float>(i) / static_cast<float>(majorSegments);
    Vec3 ring(std::cos(u), 0, std::sin(u));
    for (int j = 0; j < minorSegments; ++j) {
      float v = 2 * kPi * static_cast<float>(j) / static_cast<float>(minorSegments);
      // dir points from the centre of the tube to its surface and has unit length, so it also
      // serves as the normal. With radii 2 and 0.5, the first ring reaches from x = 1.5 to x =
      // 2.5.
      Vec3 dir = ring * std::cos(v) + Vec3(0, std::sin(v), 0);
      p.push_back(ring * majorRadius + dir * minorRadius);
      n.push_back(dir);
    }
  }
  auto at = [&](int i, int j) {
    // Both indices wrap, so the surface closes without repeated vertices. With 4 by 3 segments,
    // at(4, 0) is 0 and at(1, 3) is 3.
    return static_cast<uint32_t>((i % majorSegments) * minorSegments + (j % minorSegments));
  };
  for (int i = 0; i < majorSegments; ++i)
    for (int j = 0; j < minorSegments; ++j) {
      uint32_t a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  auto mesh = std::make_shared<Mesh>("Torus");
  mesh->SetPositions(std::move(p));
  mesh->SetNormals(std::move(n));
  mesh->SetIndices(std::move(idx));
  return mesh;
}

std::shared_ptr<Mesh> CylinderMesh() {
  // Built on the first call and shared from then on, so a change made to this mesh shows on every
  // node that uses it. The same holds for the sphere and quad below.
  static const std::shared_ptr<Mesh> mesh = BuildCylinder(32);
  return mesh;
}

std::shared_ptr<Mesh> SphereMesh() {
  static const std::shared_ptr<Mesh> mesh = MakeSphere(0.5f, 32, 16);
  return mesh;
}

std::shared_ptr<Mesh> QuadMesh() {
  static const std::shared_ptr<Mesh> mesh = BuildQuad();
  return mesh;
}

std::shared_ptr<Mesh> GetMesh(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cylinder:
      return CylinderMesh();
    case PrimitiveType::Sphere:
      return SphereMesh();
    case PrimitiveType::Quad:
      return QuadMesh();
  }
  // Reached only by a value outside the listed types.
  return nullptr;
}

Node* Create(Scene& scene, PrimitiveType type, Node* parent, std::shared_ptr<Material> material,
             std::string name) {
  // Indexed by the enum's value, so the order must follow PrimitiveType.
  static const char* const kNames[] = {"Cylinder", "Sphere", "Quad"};
  if (name.empty()) name = kNames[static_cast<int>(type)];
  Node* node = scene.CreateNode(std::move(name), parent);
  // A null material gives a renderer without material slots.
  node->AddComponent<MeshRenderer>(GetMesh(type), std::move(material));
  switch (type) {
    case PrimitiveType::Cylinder:
      // 0.5 and 2 match the cylinder mesh's radius and its full height from -1 to 1.
      node->AddComponent<CapsuleCollider>(0.5f, 2.0f, 1);
      break;
    case PrimitiveType::Sphere:
      node->AddComponent<SphereCollider>(0.5f);
      break;
    case PrimitiveType::Quad:
      // Takes the same shared mesh that the renderer draws, so both use one surface.
      node->AddComponent<MeshCollider>(QuadMesh());
      break;
  }
  return node;
}

}  // namespace Orvanta::Engine::Primitives
