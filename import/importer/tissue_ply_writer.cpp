/*
 * Turns a tissue model into a PlyFile in memory, then sends it to a stream, a byte vector or a
 * path. Build checks the array sizes and triangle indices before it adds the first element, so an
 * inconsistent model throws before output starts. The three output methods each build a new
 * PlyFile and leave the encoding to it.
 */
#include "import/importer/tissue_ply_writer.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace Orvanta::Common {
namespace {

// Copies the items byte for byte, so T must be trivially copyable and laid out exactly as the PLY
// properties expect. An empty vector may have a null data pointer, which must not reach memcpy.
template <class T>
std::vector<uint8_t> Raw(const T* data, size_t count) {
  std::vector<uint8_t> bytes(count * sizeof(T));
  if (!bytes.empty()) std::memcpy(bytes.data(), data, bytes.size());
  return bytes;
}

}  // namespace

PlyFile TissuePlyWriter::Build(const TissuePlyModel& model) {
  const size_t n = model.Positions.size();
  // Row counts are passed on as int32_t, so this limit keeps the casts below exact.
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::invalid_argument("too many positions for one PLY element");
  }
  if (!model.Normals.empty() && model.Normals.size() != n) {
    throw std::invalid_argument("normals must be empty or one per position");
  }
  if (!model.Colors.empty() && model.Colors.size() != n) {
    throw std::invalid_argument("colours must be empty or one per position");
  }
  if (model.Triangles.size() % 3 != 0) {
    throw std::invalid_argument("triangles must hold three indices per face");
  }
  if (model.Triangles.size() / 3 > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::invalid_argument("too many faces for one PLY element");
  }
  for (int32_t index : model.Triangles) {
    // With four positions, indices 0 to 3 pass and 4 throws; with no positions, any triangle
    // throws.
    if (index < 0 || static_cast<size_t>(index) >= n) {
      throw std::invalid_argument("triangle index " + std::to_string(index) +
                                  " is outside the positions");
    }
  }
  const auto rows = static_cast<int32_t>(n);
  PlyFile file;
  file.AddPropertiesToElement("vertex", {"x", "y", "z"}, Type::FLOAT32, rows,
                              Raw(model.Positions.data(), n), Type::INVALID, 0);
  if (!model.Normals.empty()) {
    file.AddPropertiesToElement("vertex", {"nx", "ny", "nz"}, Type::FLOAT32, rows,
                                Raw(model.Normals.data(), n), Type::INVALID, 0);
  }
  if (!model.Colors.empty()) {
    file.AddPropertiesToElement("vertex", {"red", "green", "blue", "alpha"}, Type::UINT8, rows,
                                Raw(model.Colors.data(), n), Type::INVALID, 0);
  }
  const auto faces = static_cast<int32_t>(model.Triangles.size() / 3);
  // The closing UINT8 and 3 make this a list property with three entries per face, unlike the
  // scalar properties, which pass INVALID and 0. Six indices give two faces and 24 bytes of data.
  file.AddPropertiesToElement("face", {"vertex_indices"}, Type::INT32, faces,
                              Raw(model.Triangles.data(), model.Triangles.size()), Type::UINT8, 3);
  // An unset optional leaves its whole element out of the file, so a reader can tell a missing
  // value from zero.
  if (model.ObjectType) {
    file.AddPropertiesToElement("g_type", {"type"}, Type::UINT8, 1,
                                {static_cast<uint8_t>(*model.ObjectType)}, Type::INVALID, 0);
  }
  if (model.Volume) {
    file.AddPropertiesToElement("g_volume", {"volume"}, Type::FLOAT32, 1, Raw(&*model.Volume, 1),
                                Type::INVALID, 0);
  }
  if (model.GlobalColor) {
    file.AddPropertiesToElement("g_color", {"red", "green", "blue", "alpha"}, Type::UINT8, 1,
                                Raw(&*model.GlobalColor, 1), Type::INVALID, 0);
  }
  if (model.TissueType) {
    file.AddPropertiesToElement("g_tissue_type", {"TissueType"}, Type::UINT8, 1,
                                {*model.TissueType}, Type::INVALID, 0);
  }
  return file;
}

void TissuePlyWriter::Write(const TissuePlyModel& model, std::ostream& output, PlyFormat format) {
  Build(model).Write(output, format);
}

std::vector<uint8_t> TissuePlyWriter::ToBytes(const TissuePlyModel& model, PlyFormat format) {
  return Build(model).WriteToBytes(format);
}

void TissuePlyWriter::WriteFile(const TissuePlyModel& model, const std::filesystem::path& path,
                                PlyFormat format) {
  Build(model).WriteFile(path, format);
}

}  // namespace Orvanta::Common
