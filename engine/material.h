#pragma once
// Materials: a shader name plus named keywords, float/colour/vector properties, a render
// queue and named passes. Property blocks hold per-renderer overrides of the same
// properties. Properties are keyed by ids from PropertyToId (one id per name, process-wide).
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace Orvanta::Engine {

int PropertyToId(std::string_view name);
// The name of an id from PropertyToId ("" for an unknown id).
const std::string& PropertyName(int id);

namespace RenderQueue {
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
}  // namespace RenderQueue

// Float, colour and vector values by property id.
class PropertyValues {
 public:
  void SetFloat(int id, float value) { floats_[id] = value; }
  void SetColor(int id, const Color& value) { colors_[id] = value; }
  void SetVector(int id, const Vec4& value) { vectors_[id] = value; }
  void SetFloat(std::string_view name, float value) { SetFloat(PropertyToId(name), value); }
  void SetColor(std::string_view name, const Color& value) { SetColor(PropertyToId(name), value); }
  void SetVector(std::string_view name, const Vec4& value) { SetVector(PropertyToId(name), value); }

  std::optional<float> FindFloat(int id) const;
  std::optional<Color> FindColor(int id) const;
  std::optional<Vec4> FindVector(int id) const;
  // The value, or 0 / transparent black / zero vector when unset.
  float GetFloat(int id) const { return FindFloat(id).value_or(0.0f); }
  Color GetColor(int id) const { return FindColor(id).value_or(Color(0, 0, 0, 0)); }
  Vec4 GetVector(int id) const { return FindVector(id).value_or(Vec4(0)); }
  float GetFloat(std::string_view name) const { return GetFloat(PropertyToId(name)); }
  Color GetColor(std::string_view name) const { return GetColor(PropertyToId(name)); }
  Vec4 GetVector(std::string_view name) const { return GetVector(PropertyToId(name)); }
  bool HasProperty(int id) const;
  bool HasProperty(std::string_view name) const { return HasProperty(PropertyToId(name)); }

  const std::map<int, float>& Floats() const { return floats_; }
  const std::map<int, Color>& Colors() const { return colors_; }
  const std::map<int, Vec4>& Vectors() const { return vectors_; }
  bool IsEmpty() const { return floats_.empty() && colors_.empty() && vectors_.empty(); }
  void Clear();
  bool operator==(const PropertyValues&) const = default;

 private:
  std::map<int, float> floats_;
  std::map<int, Color> colors_;
  std::map<int, Vec4> vectors_;
};

// Per-renderer overrides: read with MeshRenderer::GetPropertyBlock, change, write back with
// MeshRenderer::SetPropertyBlock.
class PropertyBlock : public PropertyValues {};

class Material {
 public:
  explicit Material(std::string shaderName = "Standard", std::string name = {});
  // A copy is a separate material (own stamp) with the same shader and values.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  const std::string& ShaderName() const { return shader_; }
  void SetShaderName(std::string shader);

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  void SetKeyword(std::string_view keyword, bool enabled);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::set<std::string, std::less<>>& Keywords() const { return keywords_; }

  void SetFloat(int id, float v);
  void SetColor(int id, const Color& v);
  void SetVector(int id, const Vec4& v);
  void SetFloat(std::string_view name, float v) { SetFloat(PropertyToId(name), v); }
  void SetColor(std::string_view name, const Color& v) { SetColor(PropertyToId(name), v); }
  void SetVector(std::string_view name, const Vec4& v) { SetVector(PropertyToId(name), v); }
  float GetFloat(std::string_view name) const { return values_.GetFloat(name); }
  Color GetColor(std::string_view name) const { return values_.GetColor(name); }
  Vec4 GetVector(std::string_view name) const { return values_.GetVector(name); }
  bool HasProperty(std::string_view name) const { return values_.HasProperty(name); }
  const PropertyValues& Values() const { return values_; }

  int GetRenderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue);

  // Passes are enabled unless switched off by name.
  void SetShaderPassEnabled(std::string_view pass, bool enabled);
  bool GetShaderPassEnabled(std::string_view pass) const;
  const std::set<std::string, std::less<>>& DisabledPasses() const { return disabledPasses_; }

  uint64_t Stamp() const { return stamp_; }

 private:
  void Touch() { stamp_ = NextChangeStamp(); }

  std::string shader_;
  std::string name_;
  std::set<std::string, std::less<>> keywords_;
  std::set<std::string, std::less<>> disabledPasses_;
  PropertyValues values_;
  int renderQueue_ = RenderQueue::Geometry;
  uint64_t stamp_;
};

}  // namespace Orvanta::Engine
