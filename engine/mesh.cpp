/*
 * Holds the arrays of one shape and caches a ray-cast tree built from them. Positions and indices
 * sit in shared immutable vectors, so setters swap in a new vector and leave the old one intact
 * for a copy or background build that still holds it. SetPositions, SetIndices and Clear drop the
 * tree and take new stamps; a tree is current only while its two recorded stamps match the arrays.
 * Set positions first, since normals, colours and indices are checked against the vertex count.
 */
#include "engine/mesh.h"

#include <algorithm>
#include <stdexcept>

#include "engine/bvh.h"
#include "engine/bvh_job.h"

namespace Orvanta::Engine {
namespace {

template <class T>
std::shared_ptr<const std::vector<T>> Share(std::vector<T> values) {
  return std::make_shared<const std::vector<T>>(std::move(values));
}

}  // namespace

Mesh::Mesh() : Mesh(std::string()) {}

Mesh::Mesh(std::string name)
    : name_(std::move(name)), positions_(Share<Vec3>({})), indices_(Share<uint32_t>({})) {}

Mesh::~Mesh() {
  DropBvh();
}

// A copy shares the immutable arrays and the finished tree, not a build in progress.
Mesh::Mesh(const Mesh& other)
    : name_(other.name_),
      positions_(other.positions_),
      normals_(other.normals_),
      colors_(other.colors_),
      indices_(other.indices_),
      maxIndex_(other.maxIndex_),
      topology_(other.topology_),
      bounds_(other.bounds_),
      positionsStamp_(other.positionsStamp_),
      normalsStamp_(other.normalsStamp_),
      colorsStamp_(other.colorsStamp_),
      indicesStamp_(other.indicesStamp_),
      boundsStamp_(other.boundsStamp_),
      bvh_(other.bvh_),
      bvhPositions_(other.bvh_ ? other.bvhPositions_ : 0),
      bvhIndices_(other.bvh_ ? other.bvhIndices_ : 0) {}

Mesh& Mesh::operator=(const Mesh& other) {
  if (this != &other) {
    // bvhJob_ is not assigned below, so a build for the old arrays has to be cancelled here.
    DropBvh();
    // Copying first means a failed allocation throws before any array is replaced. The stamps come
    // along, which keeps a shared tree current.
    Mesh copy(other);
    name_ = std::move(copy.name_);
    positions_ = std::move(copy.positions_);
    normals_ = std::move(copy.normals_);
    colors_ = std::move(copy.colors_);
    indices_ = std::move(copy.indices_);
    maxIndex_ = copy.maxIndex_;
    topology_ = copy.topology_;
    bounds_ = copy.bounds_;
    positionsStamp_ = copy.positionsStamp_;
    normalsStamp_ = copy.normalsStamp_;
    colorsStamp_ = copy.colorsStamp_;
    indicesStamp_ = copy.indicesStamp_;
    boundsStamp_ = copy.boundsStamp_;
    bvh_ = std::move(copy.bvh_);
    bvhPositions_ = copy.bvhPositions_;
    bvhIndices_ = copy.bvhIndices_;
  }
  return *this;
}

void Mesh::SetPositions(std::vector<Vec3> positions) {
  // Tests the stored maximum instead of scanning the indices: a maximum of 7 needs at least 8
  // vertices. The throw comes before the first change, so a rejected call leaves the mesh as it
  // was.
  if (!indices_->empty() && maxIndex_ >= positions.size())
    throw std::invalid_argument("mesh indices refer past the new vertex count");
  if (!normals_.empty() && normals_.size() != positions.size()) normals_.clear();
  if (!colors_.empty() && colors_.size() != positions.size()) colors_.clear();
  DropBvh();
  positions_ = Share(std::move(positions));
  positionsStamp_ = NextChangeStamp();
  RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
  if (!normals.empty() && normals.size() != positions_->size())
    throw std::invalid_argument("mesh normals must be empty or one per vertex");
  normals_ = std::move(normals);
  normalsStamp_ = NextChangeStamp();
}

void Mesh::SetColors(std::vector<Color32> colors) {
  if (!colors.empty() && colors.size() != positions_->size())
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
  // The empty check lets an empty list through on a mesh without vertices, where 0 >= 0 would
  // throw.
  if (!indices.empty() && maxIndex >= positions_->size())
    throw std::invalid_argument("mesh index out of range");
  DropBvh();
  indices_ = Share(std::move(indices));
  maxIndex_ = maxIndex;
  topology_ = topology;
  indicesStamp_ = NextChangeStamp();
}

void Mesh::Clear() {
  DropBvh();
  positions_ = Share<Vec3>({});
  normals_.clear();
  colors_.clear();
  indices_ = Share<uint32_t>({});
  maxIndex_ = 0;
  // One stamp serves all the arrays; name and topology stay as they were.
  positionsStamp_ = normalsStamp_ = colorsStamp_ = indicesStamp_ = NextChangeStamp();
  bounds_ = {};
  boundsStamp_ = positionsStamp_;
}

size_t Mesh::PrimitiveCount() const {
  return indices_->size() / (topology_ == Topology::Triangles ? 3 : 2);
}

void Mesh::SetBounds(const Bounds& bounds) {
  bounds_ = bounds;
  boundsStamp_ = NextChangeStamp();
}

void Mesh::RecalculateBounds() {
  const std::vector<Vec3>& positions = *positions_;
  if (positions.empty()) {
    SetBounds({});
    return;
  }
  // Starting from the first vertex rather than a default box keeps the origin from being included
  // by accident.
  Vec3 lo = positions[0], hi = positions[0];
  for (const Vec3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  SetBounds(Bounds::FromMinMax(lo, hi));
}

void Mesh::RecalculateNormals() {
  if (topology_ != Topology::Triangles) return;
  const std::vector<Vec3>& positions = *positions_;
  const std::vector<uint32_t>& indices = *indices_;
  std::vector<Vec3> normals(positions.size(), Vec3(0));
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    // The cross product's length is twice the area: larger faces weigh more.
    Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // Epsilon 0 keeps small faces: legs of 0.001 give a cross product of length 1e-6, which the
  // default of 1e-5 would turn into zero. Vertices that no triangle uses stay zero.
  for (Vec3& n : normals) n = NormalizeOrZero(n, 0.0f);
  SetNormals(std::move(normals));
}

std::shared_ptr<const MeshBvh> Mesh::Bvh() const {
  if (topology_ != Topology::Triangles || indices_->empty()) return nullptr;
  // A build already started for these arrays is taken over rather than repeated; PrepareBvh has
  // recorded its stamps.
  if (bvhJob_ && BvhCurrent()) {
    bvh_ = bvhJob_->Get();
    bvhJob_.reset();
  } else if (!bvh_ || !BvhCurrent()) {
    DropBvh();
    bvh_ = MeshBvh::Build(positions_, indices_);
    bvhPositions_ = positionsStamp_;
    bvhIndices_ = indicesStamp_;
  }
  return bvh_;
}

void Mesh::PrepareBvh() const {
  if (topology_ != Topology::Triangles || indices_->empty()) return;
  // Repeated calls keep a tree or build that belongs to the current arrays.
  if ((bvh_ || bvhJob_) && BvhCurrent()) return;
  DropBvh();
  bvhJob_ = BvhJob::Start(positions_, indices_);
  bvhPositions_ = positionsStamp_;
  bvhIndices_ = indicesStamp_;
}

bool Mesh::BvhReady() const {
  if (topology_ != Topology::Triangles || indices_->empty()) return true;
  if (!BvhCurrent()) return false;
  return bvh_ || (bvhJob_ && bvhJob_->Ready());
}

bool Mesh::BvhPending() const {
  // Also false once the build has finished but Bvh() has not yet collected it.
  return bvhJob_ && BvhCurrent() && !bvhJob_->Ready();
}

void Mesh::DropBvh() const {
  if (bvhJob_) bvhJob_->Cancel();
  bvhJob_.reset();
  bvh_.reset();
  // Stamps start at 1, so 0 never matches and BvhCurrent() stays false until the next build.
  // Callers holding the old tree keep it alive through their own pointer.
  bvhPositions_ = bvhIndices_ = 0;
}

uint64_t Mesh::Stamp() const {
  // Later stamps are larger, so the maximum marks the latest change; renaming takes no stamp and
  // does not show here.
  return std::max({positionsStamp_, normalsStamp_, colorsStamp_, indicesStamp_, boundsStamp_});
}

}  // namespace Orvanta::Engine
