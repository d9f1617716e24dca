#pragma once
// Vertex and index data of one shape, shared by renderers and colliders (shared_ptr).
// Triangles are listed with cross(v1 - v0, v2 - v0) pointing to the front side; lines as
// index pairs. Arrays are taken by value so callers can move them in without copying.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace Orvanta::Engine {

class MeshBvh;
class BvhJob;

enum class Topology : uint8_t { Triangles, Lines };

class Mesh {
 public:
  Mesh();
  explicit Mesh(std::string name);
  ~Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Replaces the positions and recalculates the bounds; normals and colours whose count
  // no longer matches are dropped. Throws std::invalid_argument when the current indices
  // refer past the new count.
  void SetPositions(std::vector<Vec3> positions);
  // Empty, or one entry per vertex (std::invalid_argument otherwise).
  void SetNormals(std::vector<Vec3> normals);
  void SetColors(std::vector<Color32> colors);
  // Three indices per triangle or two per line, each below VertexCount()
  // (std::invalid_argument otherwise).
  void SetIndices(std::vector<uint32_t> indices, Topology topology = Topology::Triangles);
  void Clear();

  const std::vector<Vec3>& Positions() const { return *positions_; }
  const std::vector<Vec3>& Normals() const { return normals_; }
  const std::vector<Color32>& Colors() const { return colors_; }
  const std::vector<uint32_t>& Indices() const { return *indices_; }
  // The same arrays as shared, immutable handles (the picking tree holds them, not a copy).
  std::shared_ptr<const std::vector<Vec3>> SharedPositions() const { return positions_; }
  std::shared_ptr<const std::vector<uint32_t>> SharedIndices() const { return indices_; }
  Topology GetTopology() const { return topology_; }
  size_t VertexCount() const { return positions_->size(); }
  size_t PrimitiveCount() const;  // triangles or lines

  const Bounds& GetBounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds);
  void RecalculateBounds();
  // Area-weighted vertex normals from the triangles (lines: nothing).
  void RecalculateNormals();

  // The hierarchy for ray casts, kept until positions or indices change; nullptr for line
  // meshes and meshes without triangles. Waits for a build PrepareBvh started, or builds
  // it now.
  std::shared_ptr<const MeshBvh> Bvh() const;
  // Starts building the hierarchy in the background (colliders do, when they are added).
  void PrepareBvh() const;
  // Bvh() would return at once.
  bool BvhReady() const;
  // A build PrepareBvh started for the current arrays is queued or running.
  bool BvhPending() const;

  uint64_t Stamp() const;  // latest of the stamps below
  uint64_t PositionsStamp() const { return positionsStamp_; }
  uint64_t NormalsStamp() const { return normalsStamp_; }
  uint64_t ColorsStamp() const { return colorsStamp_; }
  uint64_t IndicesStamp() const { return indicesStamp_; }

 private:
  bool BvhCurrent() const {
    return bvhPositions_ == positionsStamp_ && bvhIndices_ == indicesStamp_;
  }
  void DropBvh() const;

  std::string name_;
  std::shared_ptr<const std::vector<Vec3>> positions_;
  std::vector<Vec3> normals_;
  std::vector<Color32> colors_;
  std::shared_ptr<const std::vector<uint32_t>> indices_;
  uint32_t maxIndex_ = 0;
  Topology topology_ = Topology::Triangles;
  Bounds bounds_;
  uint64_t positionsStamp_ = NextChangeStamp();
  uint64_t normalsStamp_ = positionsStamp_;
  uint64_t colorsStamp_ = positionsStamp_;
  uint64_t indicesStamp_ = positionsStamp_;
  uint64_t boundsStamp_ = positionsStamp_;
  mutable std::shared_ptr<const MeshBvh> bvh_;
  mutable std::shared_ptr<BvhJob> bvhJob_;  // for the stamps below while set
  mutable uint64_t bvhPositions_ = 0, bvhIndices_ = 0;
};

}  // namespace Orvanta::Engine
