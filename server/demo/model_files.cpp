#include "server/demo/model_files.h"

#include <cstring>
#include <sstream>

#include "import/ply/ply_file.h"

namespace Orvanta::Server::Demo {
namespace {

using Common::PlyFile;
using Common::PlyFormat;
using Common::Type;

template <class T>
void Put(Bytes& out, T value) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));  // the machine is little-endian, as the files are
  out.insert(out.end(), raw, raw + sizeof(T));
}

Bytes Floats(const std::vector<Vec3>& values) {
  Bytes out;
  out.reserve(values.size() * 12);
  for (const Vec3& v : values) {
    Put(out, v.x);
    Put(out, v.y);
    Put(out, v.z);
  }
  return out;
}

Bytes Colors(const std::vector<Rgba>& colors) {
  Bytes out;
  out.reserve(colors.size() * 4);
  for (const Rgba& c : colors) out.insert(out.end(), c.begin(), c.end());
  return out;
}

void AddTags(PlyFile& file, const TissueTags& tags) {
  file.AddPropertiesToElement("g_type", {"type"}, Type::UINT8, 1,
                              Bytes{static_cast<uint8_t>(tags.kind)}, Type::INVALID, 0);
  Bytes volume;
  Put(volume, tags.volumeCm3);
  file.AddPropertiesToElement("g_volume", {"volume"}, Type::FLOAT32, 1, volume, Type::INVALID, 0);
  if (tags.globalColor) {
    const Rgba& c = *tags.globalColor;
    file.AddPropertiesToElement("g_color", {"red", "green", "blue", "alpha"}, Type::UINT8, 1,
                                Bytes(c.begin(), c.end()), Type::INVALID, 0);
  }
  file.AddPropertiesToElement("g_tissue_type", {"TissueType"}, Type::UINT8, 1,
                              Bytes{tags.tissueType}, Type::INVALID, 0);
}

}  // namespace

Bytes TissuePly(const Mesh& mesh, const TissueTags& tags, PlyFormat format) {
  PlyFile file;
  file.GetComments().push_back("Orvanta demo tissue, millimetres");
  const auto n = static_cast<int32_t>(mesh.positions.size());
  file.AddPropertiesToElement("vertex", {"x", "y", "z"}, Type::FLOAT32, n, Floats(mesh.positions),
                              Type::INVALID, 0);
  if (!mesh.normals.empty())
    file.AddPropertiesToElement("vertex", {"nx", "ny", "nz"}, Type::FLOAT32, n,
                                Floats(mesh.normals), Type::INVALID, 0);
  if (!mesh.colors.empty())
    file.AddPropertiesToElement("vertex", {"red", "green", "blue", "alpha"}, Type::UINT8, n,
                                Colors(mesh.colors), Type::INVALID, 0);
  Bytes faces;
  faces.reserve(mesh.triangles.size() * 4);
  for (uint32_t index : mesh.triangles) Put(faces, static_cast<int32_t>(index));
  file.AddPropertiesToElement("face", {"vertex_indices"}, Type::INT32,
                              static_cast<int32_t>(mesh.TriangleCount()), std::move(faces),
                              Type::UINT8, 3);
  AddTags(file, tags);
  return file.WriteToBytes(format);
}

Bytes NeedlePly(const std::vector<std::pair<Vec3, Vec3>>& needles, const Rgba& color,
                PlyFormat format) {
  std::vector<Vec3> points;
  for (const auto& [entry, target] : needles) {
    points.push_back(entry);
    points.push_back(target);
  }
  PlyFile file;
  file.GetComments().push_back("Orvanta demo puncture needles: entry, target pairs");
  const auto n = static_cast<int32_t>(points.size());
  file.AddPropertiesToElement("vertex", {"x", "y", "z"}, Type::FLOAT32, n, Floats(points),
                              Type::INVALID, 0);
  file.AddPropertiesToElement("vertex", {"red", "green", "blue", "alpha"}, Type::UINT8, n,
                              Colors(std::vector<Rgba>(points.size(), color)), Type::INVALID, 0);
  AddTags(file, {Kind::Needle, 0, std::nullopt, 7});
  return file.WriteToBytes(format);
}

Bytes FiberPly(const std::vector<std::vector<Vec3>>& lines, const TissueTags& tags,
               PlyFormat format) {
  std::vector<Vec3> points;
  std::vector<Rgba> colors;
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      const Vec3 d = Normalize(line[std::min(i + 1, line.size() - 1)] - line[i > 0 ? i - 1 : 0]);
      points.push_back(line[i]);
      colors.push_back({static_cast<uint8_t>(60 + 195 * std::fabs(d.x)),
                        static_cast<uint8_t>(60 + 195 * std::fabs(d.y)),
                        static_cast<uint8_t>(60 + 195 * std::fabs(d.z)), 255});
    }
    points.push_back(Vec3(0, 0, 0));
    colors.push_back({0, 0, 0, 0});
  }
  PlyFile file;
  file.GetComments().push_back("Orvanta demo fibre tracts: polylines ended by origin markers");
  const auto n = static_cast<int32_t>(points.size());
  file.AddPropertiesToElement("vertex", {"x", "y", "z"}, Type::FLOAT32, n, Floats(points),
                              Type::INVALID, 0);
  file.AddPropertiesToElement("vertex", {"red", "green", "blue", "alpha"}, Type::UINT8, n,
                              Colors(colors), Type::INVALID, 0);
  AddTags(file, tags);
  return file.WriteToBytes(format);
}

Bytes StlBinary(const Mesh& mesh, const std::string& name) {
  Bytes out(80, 0);
  std::memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 79));
  Put(out, static_cast<uint32_t>(mesh.TriangleCount()));
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    const Vec3& a = mesh.positions[mesh.triangles[i]];
    const Vec3& b = mesh.positions[mesh.triangles[i + 1]];
    const Vec3& c = mesh.positions[mesh.triangles[i + 2]];
    const Vec3 n = Normalize(Cross(b - a, c - a));
    for (const Vec3& v : {n, a, b, c}) {
      Put(out, v.x);
      Put(out, v.y);
      Put(out, v.z);
    }
    Put(out, static_cast<uint16_t>(0));
  }
  return out;
}

Bytes StlAscii(const Mesh& mesh, const std::string& name) {
  std::ostringstream text;
  text.precision(7);
  text << "solid " << name << "\n";
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    const Vec3& a = mesh.positions[mesh.triangles[i]];
    const Vec3& b = mesh.positions[mesh.triangles[i + 1]];
    const Vec3& c = mesh.positions[mesh.triangles[i + 2]];
    const Vec3 n = Normalize(Cross(b - a, c - a));
    text << "  facet normal " << n.x << " " << n.y << " " << n.z << "\n    outer loop\n";
    for (const Vec3& v : {a, b, c})
      text << "      vertex " << v.x << " " << v.y << " " << v.z << "\n";
    text << "    endloop\n  endfacet\n";
  }
  text << "endsolid " << name << "\n";
  const std::string s = text.str();
  return Bytes(s.begin(), s.end());
}

}  // namespace Orvanta::Server::Demo
