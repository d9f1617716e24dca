#pragma once
// The resource loader: templates ("prefabs") registered by path, loaded as shared handles
// and instantiated into a scene. Templates are code here: a factory builds the template's
// node tree under a parent and returns its root. Registration is process-wide and meant
// for the main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Orvanta::Engine {

class Node;
class Scene;

using PrefabFactory = std::function<Node*(Scene& scene, Node* parent)>;

class Prefab {
 public:
  Prefab(std::string path, PrefabFactory factory)
      : path_(std::move(path)), factory_(std::move(factory)) {}
  const std::string& Path() const { return path_; }
  // A new instance under `parent` (a root when nullptr); nullptr if the factory made none.
  Node* Instantiate(Scene& scene, Node* parent = nullptr) const;

 private:
  std::string path_;
  PrefabFactory factory_;
};

class Resources {
 public:
  // Registers (or replaces) the template at `path`, e.g. "Prefab/ClipPlane".
  static void Register(std::string path, PrefabFactory factory);
  static void Unregister(std::string_view path);
  static bool Has(std::string_view path);
  // The template's handle (the same one while it stays loaded), or nullptr if unknown.
  static std::shared_ptr<const Prefab> Load(std::string_view path);
  // Forgets loaded handles that nobody holds any more.
  static void UnloadUnusedAssets();
  static size_t LoadedCount();
};

}  // namespace Orvanta::Engine
