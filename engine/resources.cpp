/*
 * Keeps two process-wide maps by path: the registered factories and the handles already made from
 * them. Load returns the cached handle or makes one with a copy of the factory, so a handle still
 * in use can instantiate even after its path is unregistered. No lock guards the maps.
 */
#include "engine/resources.h"

#include <map>

#include "engine/scene.h"

namespace Orvanta::Engine {

namespace {

struct Registry {
  std::map<std::string, PrefabFactory, std::less<>> factories;
  std::map<std::string, std::shared_ptr<const Prefab>, std::less<>> loaded;
};

Registry& Get() {
  static Registry registry;
  return registry;
}

}  // namespace

Node* Prefab::Instantiate(Scene& scene, Node* parent) const {
  return factory_ ? factory_(scene, parent) : nullptr;
}

void Resources::Register(std::string path, PrefabFactory factory) {
  auto& r = Get();
  // Drops the cached handle so that the next Load uses the new factory. Existing holders keep the
  // old one.
  if (auto it = r.loaded.find(path); it != r.loaded.end()) r.loaded.erase(it);
  r.factories[std::move(path)] = std::move(factory);
}

void Resources::Unregister(std::string_view path) {
  auto& r = Get();
  if (auto it = r.factories.find(path); it != r.factories.end()) r.factories.erase(it);
  if (auto it = r.loaded.find(path); it != r.loaded.end()) r.loaded.erase(it);
}

bool Resources::Has(std::string_view path) {
  return Get().factories.find(path) != Get().factories.end();
}

std::shared_ptr<const Prefab> Resources::Load(std::string_view path) {
  auto& r = Get();
  if (auto it = r.loaded.find(path); it != r.loaded.end()) return it->second;
  auto f = r.factories.find(path);
  if (f == r.factories.end()) return nullptr;
  auto prefab = std::make_shared<const Prefab>(std::string(path), f->second);
  r.loaded.emplace(std::string(path), prefab);
  return prefab;
}

void Resources::UnloadUnusedAssets() {
  // A count of 1 means that only this map holds the handle.
  std::erase_if(Get().loaded, [](const auto& entry) { return entry.second.use_count() == 1; });
}

size_t Resources::LoadedCount() {
  return Get().loaded.size();
}

}  // namespace Orvanta::Engine
