/*
 * Interns property names as dense integer ids in one process-wide table and puts material state
 * behind a change stamp. PropertyToId turns a name into an id, and PropertyValues looks values up
 * by that id in separate maps for floats, colours and vectors. Material setters change their field
 * first and then call Touch, so comparing stamps reveals a change.
 */
#include "engine/material.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace Orvanta::Engine {

namespace {

// An id is the index of its name in `names`, so both containers grow together and entries are
// never removed.
struct PropertyTable {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::deque<std::string> names;  // deque: references stay valid as it grows
};

PropertyTable& Table() {
  static PropertyTable table;
  return table;
}

template <class Map>
auto Find(const Map& map, int id) -> std::optional<typename Map::mapped_type> {
  auto it = map.find(id);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

int PropertyToId(std::string_view name) {
  auto& t = Table();
  // Lookup and insertion share one lock; otherwise two threads could both miss a new name and give
  // it two ids.
  std::lock_guard lock(t.mutex);
  std::string key(name);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) return it->second;
  // The count before the push is the new index: with two names stored, the third gets id 2.
  int id = static_cast<int>(t.names.size());
  t.names.push_back(key);
  t.ids.emplace(std::move(key), id);
  return id;
}

const std::string& PropertyName(int id) {
  static const std::string empty;
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  if (id < 0 || static_cast<size_t>(id) >= t.names.size()) return empty;
  // The reference outlives the lock because names are neither removed nor changed once stored.
  return t.names[static_cast<size_t>(id)];
}

std::optional<float> PropertyValues::FindFloat(int id) const {
  return Find(floats_, id);
}
std::optional<Color> PropertyValues::FindColor(int id) const {
  return Find(colors_, id);
}
std::optional<Vec4> PropertyValues::FindVector(int id) const {
  return Find(vectors_, id);
}

bool PropertyValues::HasProperty(int id) const {
  return floats_.contains(id) || colors_.contains(id) || vectors_.contains(id);
}

void PropertyValues::Clear() {
  floats_.clear();
  colors_.clear();
  vectors_.clear();
}

Material::Material(std::string shaderName, std::string name)
    : shader_(std::move(shaderName)), name_(std::move(name)), stamp_(NextChangeStamp()) {}

Material::Material(const Material& other)
    : shader_(other.shader_),
      name_(other.name_),
      keywords_(other.keywords_),
      disabledPasses_(other.disabledPasses_),
      values_(other.values_),
      renderQueue_(other.renderQueue_),
      stamp_(NextChangeStamp()) {}

void Material::SetName(std::string name) {
  name_ = std::move(name);
  Touch();
}

void Material::SetShaderName(std::string shader) {
  shader_ = std::move(shader);
  Touch();
}

void Material::EnableKeyword(std::string_view keyword) {
  // Only a real insertion counts as a change; enabling a keyword twice leaves the stamp alone.
  if (keywords_.emplace(keyword).second) Touch();
}

void Material::DisableKeyword(std::string_view keyword) {
  auto it = keywords_.find(keyword);
  if (it == keywords_.end()) return;
  keywords_.erase(it);
  Touch();
}

void Material::SetKeyword(std::string_view keyword, bool enabled) {
  if (enabled) {
    EnableKeyword(keyword);
  } else {
    DisableKeyword(keyword);
  }
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return keywords_.find(keyword) != keywords_.end();
}

// Unlike the keyword, queue and pass setters, this takes a new stamp even when the value is the
// same.
void Material::SetFloat(int id, float v) {
  values_.SetFloat(id, v);
  Touch();
}

void Material::SetColor(int id, const Color& v) {
  values_.SetColor(id, v);
  Touch();
}

void Material::SetVector(int id, const Vec4& v) {
  values_.SetVector(id, v);
  Touch();
}

void Material::SetRenderQueue(int queue) {
  if (renderQueue_ == queue) return;
  renderQueue_ = queue;
  Touch();
}

void Material::SetShaderPassEnabled(std::string_view pass, bool enabled) {
  // Enabling erases and disabling inserts; a request that already holds takes neither branch and
  // keeps the stamp.
  auto it = disabledPasses_.find(pass);
  if (enabled && it != disabledPasses_.end()) {
    disabledPasses_.erase(it);
    Touch();
  } else if (!enabled && it == disabledPasses_.end()) {
    disabledPasses_.emplace(pass);
    Touch();
  }
}

bool Material::GetShaderPassEnabled(std::string_view pass) const {
  return disabledPasses_.find(pass) == disabledPasses_.end();
}

}  // namespace Orvanta::Engine
