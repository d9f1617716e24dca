#include "engine/mesh.h"

#include <algorithm>
#include <stdexcept>

#include "engine/bvh.h"

namespace Orvanta::Engine {

void Mesh::SetPositions(std::vector<Vec3> positions) {
  if (!indices_.empty() && maxIndex_ >= positions.size())
    throw std::invalid_argument("mesh indices refer past the new vertex count");
  if (!normals_.empty() && normals_.size() != positions.size()) normals_.clear();
  if (!colors_.empty() && colors_.size() != positions.size()) colors_.clear();
  positions_ = std::move(positions);
  positionsStamp_ = NextChangeStamp();
  RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
  if (!normals.empty() && normals.size() != positions_.size())
    throw std::invalid_argument("mesh normals must be empty or one per vertex");
  normals_ = std::move(normals);
  normalsStamp_ = NextChangeStamp();
}

void Mesh::SetColors(std::vector<Color32> colors) {
  if (!colors.empty() && colors.size() != positions_.size())
    throw std::invalid_argument("mesh colours must be empty or one per vertex");
  colors_ = std::move(colors);
  colorsStamp_ = NextChangeStamp();
}

void Mesh::SetIndices(std::vector<uint32_t> indices, Topology topology) {
  size_t per = topology == Topology::Triangles ? 3 : 2;
  if (indices.size() % per != 0)
    throw std::invalid_argument(topology == Topology::Triangles
                                    ? "triangle index count must be a multiple of 3"
                                    : "line index count must be a multiple of 2");
  uint32_t maxIndex = 0;
  for (uint32_t i : indices) maxIndex = std::max(maxIndex, i);
  if (!indices.empty() && maxIndex >= positions_.size())
    throw std::invalid_argument("mesh index out of range");
  indices_ = std::move(indices);
  maxIndex_ = maxIndex;
  topology_ = topology;
  indicesStamp_ = NextChangeStamp();
}

void Mesh::Clear() {
  positions_.clear();
  normals_.clear();
  colors_.clear();
  indices_.clear();
  maxIndex_ = 0;
  positionsStamp_ = normalsStamp_ = colorsStamp_ = indicesStamp_ = NextChangeStamp();
  bounds_ = {};
  boundsStamp_ = positionsStamp_;
}

size_t Mesh::PrimitiveCount() const {
  return indices_.size() / (topology_ == Topology::Triangles ? 3 : 2);
}

void Mesh::SetBounds(const Bounds& bounds) {
  bounds_ = bounds;
  boundsStamp_ = NextChangeStamp();
}

void Mesh::RecalculateBounds() {
  if (positions_.empty()) {
    SetBounds({});
    return;
  }
  Vec3 lo = positions_[0], hi = positions_[0];
  for (const Vec3& p : positions_) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  SetBounds(Bounds::FromMinMax(lo, hi));
}

void Mesh::RecalculateNormals() {
  if (topology_ != Topology::Triangles) return;
  std::vector<Vec3> normals(positions_.size(), Vec3(0));
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    // The cross product's length is twice the area: larger faces weigh more.
    Vec3 n = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) n = NormalizeOrZero(n, 0.0f);
  SetNormals(std::move(normals));
}

std::shared_ptr<const MeshBvh> Mesh::Bvh() const {
  if (topology_ != Topology::Triangles || indices_.empty()) return nullptr;
  if (!bvh_ || bvhPositions_ != positionsStamp_ || bvhIndices_ != indicesStamp_) {
    bvh_ = MeshBvh::Build(positions_, indices_);
    bvhPositions_ = positionsStamp_;
    bvhIndices_ = indicesStamp_;
  }
  return bvh_;
}

uint64_t Mesh::Stamp() const {
  return std::max({positionsStamp_, normalsStamp_, colorsStamp_, indicesStamp_, boundsStamp_});
}

}  // namespace Orvanta::Engine
