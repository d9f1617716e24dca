/*
 * Turns one model file into displayable records in two steps. LoadMeshData runs the importer over
 * the descriptor's bytes and adds the descriptor's name, volume, type, level and the user's edits.
 * ParseMeshData then picks a builder by object type. The triangle builder moves the arrays out of
 * the import result, so such a result can be parsed only once; needles and fibres are computed
 * from the vertices and leave it unchanged. Import failures, empty meshes and unpaired needle
 * points end as MeshLoadError with the tissue's name.
 */
#include "viewer/model_parser.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "core/text/guid.h"
#include "import/importer/importer_factory.h"
#include "import/memory_stream.h"

namespace Orvanta::Common {
using Engine::Vec3;

namespace {

Vec3 ToVec3(const Vector3& v) {
  return {v.x, v.y, v.z};
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Reads four entries unchecked, so callers must test the list with IsRGBAList first. 51 becomes
// 0.2.
Color FromRGBA(const std::vector<int32_t>& c) {
  return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

}  // namespace

// The base class is initialised first, so the message is complete before tissue is moved from.
MeshLoadError::MeshLoadError(std::string tissue, const std::string& reason)
    : std::runtime_error(tissue + ": " + reason), tissue_(std::move(tissue)), reason_(reason) {}

bool IsRGBAList(const std::optional<std::vector<int32_t>>& colorList) {
  return colorList && colorList->size() == 4;
}

ModelParser::ModelParser(std::shared_ptr<Engine::Material> material)
    : material_(std::move(material)) {}

ImportMeshResult ModelParser::LoadMeshData(const DOs::TissueFileDescriptor& d) const {
  const std::string name = d.displayName.value_or("");
  ImportMeshResult result;
  try {
    // The descriptor's bytes, shared for this scope.
    auto stream = std::make_shared<MemoryStream>(d.fileData);
    // The case of the extension does not matter; anything other than .ply, a missing extension
    // included, is read as STL.
    const FileType type = Upper(d.extension.value_or("")) == ".PLY" ? FileType::PLY : FileType::STL;
    ImporterConfig config(stream, type, std::shared_ptr<const void>(material_));
    config.MeshName = name;
    config.ID = d.id.value_or("");
    result = ImporterFactory::CreateImporter(std::move(config))->Import();
  } catch (const std::exception& e) {
    throw MeshLoadError(name, e.what());
  }
  // The readers accept a header without data (the data then simply ends); a study file
  // that yields no vertex at all is broken, not an empty tissue.
  if (!result.MeshVertices || result.MeshVertices->empty())
    throw MeshLoadError(name, "no triangles or lines");
  result.MeshName = name;
  result.ObjectVolume = d.volume;
  result.TissueID = d.id;
  // The range test keeps an unknown number from being cast to the enum; the result then keeps the
  // type it already had.
  if (d.groupType >= 0 && d.groupType <= static_cast<int32_t>(ObjectType::Prosthesis))
    result.ObjectType = static_cast<ObjectType>(d.groupType);
  // An edit overrules the colour already in the result: its modified colour comes first, then its
  // plain colour. If neither has four entries, the colour is cleared, not kept.
  if (const auto& edit = d.tissueChangeInfo) {
    result.MeshModifiedName = edit->modifiedName;
    if (IsRGBAList(edit->modifiedColor)) {
      result.MeshGlobalColor = FromRGBA(*edit->modifiedColor);
    } else if (IsRGBAList(edit->color)) {
      result.MeshGlobalColor = FromRGBA(*edit->color);
    } else {
      result.MeshGlobalColor.reset();
    }
  }
  result.level = d.level;
  return result;
}

std::vector<MeshData> ModelParser::ParseMeshData(ImportMeshResult& r) const {
  switch (r.ObjectType) {
    case ObjectType::PUNCTURE_NEEDLE:
      return ParsePunctureNeedle(r);
    case ObjectType::FIBER:
      return ParseFiber(r);
    case ObjectType::Face:
      return ParseFace(r);
    case ObjectType::TRIMESH:
    case ObjectType::Tumor:
    case ObjectType::Prosthesis:
      return ParseTriMesh(r);
  }
  // Reached by a type that matches no case; the caller gets an empty list, not an error.
  return {};
}

std::vector<MeshData> ModelParser::ParseTriMesh(ImportMeshResult& r) const {
  MeshData m;
  m.ID = Text::NewGuid();
  m.Type = r.ObjectType;
  m.Name = r.MeshName.value_or("");
  m.MeshModifiedName = r.MeshModifiedName;
  m.Vertices = std::move(r.MeshVertices);
  m.Colors32 = std::move(r.MeshColors);
  m.Normals = std::move(r.MeshNormals);
  m.Triangles = std::move(r.MeshTriangles);
  m.MaterialColor = r.MeshGlobalColor;
  m.Volume = r.ObjectVolume;
  m.TissueID = r.TissueID.value_or("");
  m.level = r.level;
  std::vector<MeshData> out;
  // Pushed by move, because a braced initialiser list would copy the arrays.
  out.push_back(std::move(m));
  return out;
}

std::vector<MeshData> ModelParser::ParsePunctureNeedle(ImportMeshResult& r) const {
  static const Vector3Array kNone;
  const Vector3Array& v = r.MeshVertices ? *r.MeshVertices : kNone;
  if (v.size() % 2 != 0)
    throw MeshLoadError(r.MeshName.value_or(""),
                        "This vertices number of Puncture needle must be even");
  std::vector<MeshData> out;
  // Each pair of vertices is one needle, entry point first and target second.
  for (size_t k = 0; k < v.size() / 2; ++k) {
    const Vec3 a = ToVec3(v[2 * k]);
    const Vec3 b = ToVec3(v[2 * k + 1]);
    const float ab = glm::length(a - b);
    // Unit direction from the target back to the entry, used to lengthen the needle by 0.02 at its
    // entry end. With a = (0, 0, 0.1) and b at the origin, entry is (0, 0, 0.12), the centre (0,
    // 0, 0.06) and the length 0.12. The threshold avoids dividing by zero when both points
    // coincide.
    const Vec3 u1 = ab > 1e-5f ? (a - b) / ab : Vec3(0);
    const Vec3 entry = a + 0.02f * u1;
    const Vec3 centre = (entry + b) * 0.5f;
    const float length = glm::length(b - entry);
    const Vec3 u2 = length > 1e-5f ? (b - entry) / length : Vec3(0);

    MeshData m;
    // Turns the cylinder's own Y axis onto the needle.
    m.Rotation = Engine::AngleAxis(Engine::Angle(Engine::kUp, u2), glm::cross(Engine::kUp, u2));
    m.Position = m.OriginPosition = centre;
    // Y gets half the length, which fits a cylinder two units high: 0.12 gives 0.06.
    m.LocalScale = Vec3(0.002f, length / 2, 0.002f);
    m.OriginEntryPosition = entry;
    m.OriginTargetPosition = b;
    m.ReceiveShadows = false;
    m.ShadowCastingMode = Engine::ShadowCastingMode::Off;
    // The first vertex of the pair gives the colour and its alpha is replaced by 1. The size test
    // covers a colour array shorter than the vertices.
    if (r.MeshColors && r.MeshColors->size() > 2 * k) {
      const Color32 c = (*r.MeshColors)[2 * k];
      m.MaterialColor = Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
    } else {
      // Without vertex colours the file's own colour, if any, stands for the needle.
      m.MaterialColor = r.MeshGlobalColor;
    }
    m.Name = r.MeshName.value_or("") + std::to_string(k);
    // Each needle gets its own ID, while all needles of one file share the TissueID.
    m.ID = Text::NewGuid();
    m.Type = r.ObjectType;
    m.MeshModifiedName = r.MeshModifiedName;
    m.Volume = r.ObjectVolume;
    m.TissueID = r.TissueID.value_or("");
    m.level = 0;
    out.push_back(std::move(m));
  }
  return out;
}

// Cuts one run of vertices into polylines and keeps only the shown ones. A hidden vertex at the
// origin is a marker that closes the current polyline; a hidden vertex elsewhere is dropped
// without a break, so its neighbours become joined. For A, B, marker, C, D, marker the kept
// vertices are numbered 0 to 3 and the segments are 0-1 and 2-3.
std::vector<MeshData> ModelParser::ParseFiber(ImportMeshResult& r) const {
  static const Vector3Array kNone;
  const Vector3Array& v = r.MeshVertices ? *r.MeshVertices : kNone;
  // Without vertex colours every vertex counts as shown; markers are then told by their
  // place at the origin alone.
  const bool colored = r.MeshColors && r.MeshColors->size() == v.size();
  Vector3Array vertices;
  Color32Array colors;
  IndexArray segments;
  std::vector<int32_t> polyline;
  auto closePolyline = [&] {
    // Gives n - 1 segments for n points: 4, 5, 6 become 4-5 and 5-6. A single point gives no
    // segment, though its vertex stays in the array.
    for (size_t i = 1; i < polyline.size(); ++i) {
      segments.push_back(polyline[i - 1]);
      segments.push_back(polyline[i]);
    }
    polyline.clear();
  };
  for (size_t i = 0; i < v.size(); ++i) {
    const Vector3& p = v[i];
    // Compares squared length, so the limit is a distance of 0.00001 from the origin.
    const bool atOrigin = p.x * p.x + p.y * p.y + p.z * p.z < 1e-10f;
    const bool shown = colored ? (*r.MeshColors)[i].a != 0 : !atOrigin;
    if (shown) {
      // The index is taken before the push and counts kept vertices only, so it fits the new array
      // and not the imported one.
      polyline.push_back(static_cast<int32_t>(vertices.size()));
      vertices.push_back(p);
      if (colored) colors.push_back((*r.MeshColors)[i]);
    } else if (atOrigin) {
      closePolyline();
    }
  }
  MeshData m;
  m.ID = Text::NewGuid();
  m.Type = r.ObjectType;
  m.Name = r.MeshName.value_or("");
  m.MeshModifiedName = r.MeshModifiedName;
  m.Vertices = std::move(vertices);
  if (colored) m.Colors32 = std::move(colors);
  m.Triangles = std::move(segments);
  m.MaterialColor = r.MeshGlobalColor;
  m.Volume = r.ObjectVolume;
  m.TissueID = r.TissueID.value_or("");
  std::vector<MeshData> out;
  out.push_back(std::move(m));
  return out;
}

std::vector<MeshData> ModelParser::ParseFace(ImportMeshResult&) const {
  return {};
}

}  // namespace Orvanta::Common
