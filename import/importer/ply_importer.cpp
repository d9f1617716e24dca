#include "import/importer/ply_importer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "core/log/log.h"
#include "import/import_error.h"
#include "import/large_array.h"

namespace Orvanta::Common {
namespace {

struct Request {
  const char* key;
  const char* element;
  std::vector<std::string> properties;
};

const std::vector<Request>& Requests() {
  static const std::vector<Request> requests = {
      {PlyDataKey::DataType, "g_type", {"type"}},
      {PlyDataKey::Volume, "g_volume", {"volume"}},
      {PlyDataKey::Vertices, "vertex", {"x", "y", "z"}},
      {PlyDataKey::Normals, "vertex", {"nx", "ny", "nz"}},
      {PlyDataKey::Colors, "vertex", {"red", "green", "blue", "alpha"}},
      {PlyDataKey::Faces, "face", {"vertex_indices"}},
      {PlyDataKey::GlobalColor, "g_color", {"red", "green", "blue", "alpha"}},
      {PlyDataKey::TissueType, "g_tissue_type", {"TissueType"}},
  };
  return requests;
}

template <class T>
T Load(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

size_t Rows(const PlyData& data) {
  return data.Count > 0 ? static_cast<size_t>(data.Count) : 0;
}

// Storage of a result array that the PLY reader fills directly.
template <class T>
struct DirectArray {
  std::shared_ptr<std::vector<T>> storage;

  // Lends the array to `data` when the group's size is exactly `rows` items of T.
  void Attach(PlyData& data) {
    data.Allocate = [this, &data](size_t bytes) -> Buffer {
      if (data.Count < 0 || bytes != Rows(data) * sizeof(T)) return Buffer();
      storage = std::make_shared<std::vector<T>>(MakeLarge<T>(Rows(data)));
      return Buffer(storage, reinterpret_cast<uint8_t*>(storage->data()), bytes);
    };
  }
  std::optional<std::vector<T>> Take(PlyData& data) {
    if (!storage) return std::nullopt;
    data.Buffer = Buffer();
    std::optional<std::vector<T>> out(std::move(*storage));
    storage.reset();
    return out;
  }
};

// Converts whole points of a filled prefix exactly once.
struct PointWatermark {
  size_t done = 0;
  void Convert(const PointConversion& conversion, std::span<uint8_t> buffer, size_t filledEnd) {
    const size_t points = std::min(filledEnd, buffer.size()) / 12;
    if (points > done) {
      conversion.InPlace(reinterpret_cast<float*>(buffer.data()) + done * 3, points - done);
      done = points;
    }
  }
};

struct FaceWatermark {
  size_t done = 0;  // triangles
  bool flip = false;
  int32_t min = std::numeric_limits<int32_t>::max();
  int32_t max = std::numeric_limits<int32_t>::min();
  void Process(std::span<uint8_t> buffer, size_t filledEnd) {
    const size_t triangles = std::min(filledEnd, buffer.size()) / 12;
    if (triangles <= done) return;
    int32_t* p = reinterpret_cast<int32_t*>(buffer.data()) + 3 * done;
    int32_t* const end = reinterpret_cast<int32_t*>(buffer.data()) + 3 * triangles;
    int32_t lo = min, hi = max;
    for (; p != end; p += 3) {
      const int32_t a = p[0], b = p[1], c = p[2];
      if (flip) {
        p[0] = c;
        p[2] = a;
      }
      lo = std::min(lo, std::min(a, std::min(b, c)));
      hi = std::max(hi, std::max(a, std::max(b, c)));
    }
    min = lo;
    max = hi;
    done = triangles;
  }
};

std::optional<std::vector<Vector3>> DecodePoints(const PlyData* data,
                                                 const PointConversion& conversion,
                                                 bool allowDouble) {
  if (data == nullptr || !data->Buffer.HasArray() || data->Count < 0) return std::nullopt;
  const size_t n = Rows(*data);
  std::span<const uint8_t> bytes = data->Buffer.Get();
  std::vector<Vector3> out;
  if (data->T == Type::FLOAT64 && allowDouble) {
    if (bytes.size() / 24 < n) return std::nullopt;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = bytes.data() + 24 * i;
      out[i] =
          conversion(static_cast<float>(Load<double>(p)), static_cast<float>(Load<double>(p + 8)),
                     static_cast<float>(Load<double>(p + 16)));
    }
    return out;
  }
  if (data->T != Type::FLOAT32 && allowDouble) {
    // Positions of any other type are zero vectors.
    return std::vector<Vector3>(n);
  }
  if (bytes.size() / 12 < n) return std::nullopt;
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = bytes.data() + 12 * i;
    out[i] = conversion(Load<float>(p), Load<float>(p + 4), Load<float>(p + 8));
  }
  return out;
}

}  // namespace

PlyImporter::PlyImporter(ImporterConfig config)
    : ImporterBase(std::move(config)), _axisOrderIndex(_config.Converter.GetAxisOrderIndex()) {
  // Without a stream Import() reports the missing argument.
  if (_config.InputStream) _plyFile.ParseHeader(*_config.InputStream);
}

ImportMeshResult PlyImporter::Import() {
  CheckConfigCommonPartAndThrow();
  if (_config.MeshFileType != FileType::PLY) throw ImportError("_config.MeshFileType is not PLY");

  for (const Request& request : Requests()) {
    try {
      _dictPlyData[request.key] =
          _plyFile.RequestPropertiesFromElement(request.element, request.properties, 0);
    } catch (const ImportError& e) {
      _dictPlyData[request.key] = nullptr;
      Log::Debug(std::string("ply group ") + request.key + " not read: " + e.what());
    }
  }
  auto group = [this](const char* key) -> PlyData* {
    auto it = _dictPlyData.find(key);
    return it == _dictPlyData.end() ? nullptr : it->second.get();
  };

  // The large groups are unpacked straight into the result arrays and converted while
  // their rows are still in cache; anything unusual falls back to the plain decoders.
  const CoordinateConverter& converter = _config.Converter;
  const PointConversion positions(converter, true);
  const PointConversion directions(converter, false);
  DirectArray<Vector3> directVertices, directNormals;
  DirectArray<Color32> directColors;
  DirectArray<int32_t> directFaces;
  PointWatermark vertexMark, normalMark;
  FaceWatermark faceMark;
  faceMark.flip = converter.NeedFlipWindingOrder;
  if (PlyData* v = group(PlyDataKey::Vertices); v && v->T == Type::FLOAT32) {
    directVertices.Attach(*v);
    v->OnFilled = [&](std::span<uint8_t> b, size_t end) {
      if (directVertices.storage) vertexMark.Convert(positions, b, end);
    };
  }
  if (PlyData* n = group(PlyDataKey::Normals); n && n->T != Type::FLOAT64) {
    directNormals.Attach(*n);
    n->OnFilled = [&](std::span<uint8_t> b, size_t end) {
      if (directNormals.storage) normalMark.Convert(directions, b, end);
    };
  }
  if (PlyData* c = group(PlyDataKey::Colors)) directColors.Attach(*c);
  if (PlyData* f = group(PlyDataKey::Faces)) {
    // Three 32-bit indices per face: the array is the group's bytes when sizes match.
    f->Allocate = [&directFaces, f](size_t bytes) -> Buffer {
      if (f->Count < 0 || bytes != Rows(*f) * 12) return Buffer();
      directFaces.storage =
          std::make_shared<std::vector<int32_t>>(MakeLarge<int32_t>(Rows(*f) * 3));
      return Buffer(directFaces.storage, reinterpret_cast<uint8_t*>(directFaces.storage->data()),
                    bytes);
    };
    f->OnFilled = [&](std::span<uint8_t> b, size_t end) {
      if (directFaces.storage) faceMark.Process(b, end);
    };
  }

  {
    // The hooks point into this frame: never leave them behind, even when Read throws.
    struct ClearHooks {
      std::map<std::string, std::shared_ptr<PlyData>>& groups;
      ~ClearHooks() {
        for (auto& [key, data] : groups) {
          if (data) {
            data->Allocate = nullptr;
            data->OnFilled = nullptr;
          }
        }
      }
    } clearHooks{_dictPlyData};
    _plyFile.Read(*_config.InputStream);
  }

  ImportMeshResult result;
  // Vertices and normals.
  if (PlyData* v = group(PlyDataKey::Vertices)) {
    result.MeshVertices =
        directVertices.storage ? directVertices.Take(*v) : DecodePoints(v, positions, true);
    v->Buffer = Buffer();
  }
  if (PlyData* n = group(PlyDataKey::Normals)) {
    result.MeshNormals = directNormals.storage ? directNormals.Take(*n)
                                               : DecodePoints(n, directions, n->T == Type::FLOAT64);
    n->Buffer = Buffer();
  }
  // Triangles, three 32-bit indices per face.
  if (PlyData* f = group(PlyDataKey::Faces)) {
    if (directFaces.storage) {
      result.MeshTriangles = directFaces.Take(*f);
    } else if (f->Buffer.HasArray() && f->Count >= 0 && f->Buffer.SizeBytes() / 12 >= Rows(*f)) {
      std::vector<int32_t> tri(Rows(*f) * 3);
      if (!tri.empty()) std::memcpy(tri.data(), f->Buffer.Get().data(), tri.size() * 4);
      faceMark.Process(std::span<uint8_t>(reinterpret_cast<uint8_t*>(tri.data()), tri.size() * 4),
                       tri.size() * 4);
      result.MeshTriangles = std::move(tri);
    }
    f->Buffer = Buffer();
  }
  // Colours: four bytes per vertex.
  if (PlyData* c = group(PlyDataKey::Colors)) {
    if (directColors.storage) {
      result.MeshColors = directColors.Take(*c);
    } else if (c->Buffer.HasArray() && c->Count >= 0 && c->Buffer.SizeBytes() / 4 >= Rows(*c)) {
      std::vector<Color32> colors(Rows(*c));
      if (!colors.empty()) std::memcpy(colors.data(), c->Buffer.Get().data(), colors.size() * 4);
      result.MeshColors = std::move(colors);
    }
    c->Buffer = Buffer();
  }
  if (PlyData* g = group(PlyDataKey::GlobalColor); g && g->Buffer.SizeBytes() >= 4) {
    const uint8_t* p = g->Buffer.Get().data();
    result.MeshGlobalColor = Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
  if (PlyData* t = group(PlyDataKey::DataType); t && t->Buffer.SizeBytes() >= 1) {
    const uint8_t type = t->Buffer.Get()[0];
    if (type <= static_cast<uint8_t>(ObjectType::Prosthesis)) {
      result.ObjectType = static_cast<ObjectType>(type);
    } else {
      Log::Debug(
          "Error ply data type, only support 0(tri mesh), 1(puncture needle), 2(fiber), "
          "3(tumor), 4(face)");
    }
  }
  if (PlyData* v = group(PlyDataKey::Volume); v && v->Buffer.SizeBytes() >= 4) {
    result.ObjectVolume = Load<float>(v->Buffer.Get().data());
  }
  // Bytes 0-127 are their own character; higher bytes count as their value.
  if (PlyData* t = group(PlyDataKey::TissueType); t && t->Buffer.SizeBytes() >= 1) {
    result.TissueType = t->Buffer.Get()[0];
  }

  if (result.MeshTriangles && !result.MeshTriangles->empty()) {
    const size_t vertexCount = result.MeshVertices ? result.MeshVertices->size() : 0;
    if (faceMark.min < 0 || static_cast<size_t>(faceMark.max) >= vertexCount) {
      const int32_t bad = faceMark.min < 0 ? faceMark.min : faceMark.max;
      throw CorruptDataError("ply face index " + std::to_string(bad) +
                             " is outside the vertex range 0.." + std::to_string(vertexCount) +
                             " (exclusive)");
    }
  }
  return result;
}

}  // namespace Orvanta::Common
