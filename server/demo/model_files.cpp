/*
 * Turns meshes, needle pairs and polylines into PLY or STL bytes in memory. The PLY functions all
 * go through Model, which fills the parts they share, and Write, which adds a comment and encodes
 * the result. The STL functions work from positions and triangles directly and derive facet
 * normals from the winding, so vertex normals and colours do not reach those files.
 */
#include "server/demo/model_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "import/importer/tissue_ply_writer.h"
#include "import/ply/ply_file.h"

namespace Orvanta::Server::Demo {
namespace {

using Common::PlyFile;
using Common::PlyFormat;
using Common::Type;

Common::Vector3 ToVector(const Vec3& v) {
  return {v.x, v.y, v.z};
}

Common::TissuePlyModel Model(const std::vector<Vec3>& positions, const std::vector<Rgba>& colors,
                             const TissueTags& tags) {
  Common::TissuePlyModel m;
  m.Positions.reserve(positions.size());
  for (const Vec3& p : positions) m.Positions.push_back(ToVector(p));
  m.Colors.reserve(colors.size());
  for (const Rgba& c : colors) m.Colors.push_back({c[0], c[1], c[2], c[3]});
  // Converted by number, so the values of Kind must stay equal to those of Common::ObjectType.
  m.ObjectType = static_cast<Common::ObjectType>(tags.kind);
  m.Volume = tags.volumeCm3;
  if (tags.globalColor) {
    const Rgba& c = *tags.globalColor;
    m.GlobalColor = Common::Color32{c[0], c[1], c[2], c[3]};
  }
  m.TissueType = tags.tissueType;
  return m;
}

Bytes Write(const Common::TissuePlyModel& model, const char* comment, PlyFormat format) {
  Common::PlyFile file = Common::TissuePlyWriter::Build(model);
  // Must come before the encoding in the next line, or the comment would be missing from the
  // bytes.
  file.GetComments().push_back(comment);
  return file.WriteToBytes(format);
}

}  // namespace

Bytes TissuePly(const Mesh& mesh, const TissueTags& tags, PlyFormat format) {
  Common::TissuePlyModel m = Model(mesh.positions, mesh.colors, tags);
  m.Normals.reserve(mesh.normals.size());
  for (const Vec3& n : mesh.normals) m.Normals.push_back(ToVector(n));
  m.Triangles.assign(mesh.triangles.begin(), mesh.triangles.end());
  return Write(m, "Orvanta demo tissue, millimetres", format);
}

Bytes NeedlePly(const std::vector<std::pair<Vec3, Vec3>>& needles, const Rgba& color,
                PlyFormat format) {
  std::vector<Vec3> points;
  // The order carries the meaning: needle n takes vertices 2n and 2n + 1, entry first, and no
  // triangles link them.
  for (const auto& [entry, target] : needles) {
    points.push_back(entry);
    points.push_back(target);
  }
  const TissueTags tags{Kind::Needle, 0, std::nullopt, 7};
  return Write(Model(points, std::vector<Rgba>(points.size(), color), tags),
               "Orvanta demo puncture needles: entry, target pairs", format);
}

Bytes FiberPly(const std::vector<std::vector<Vec3>>& lines, const TissueTags& tags,
               PlyFormat format) {
  std::vector<Vec3> points;
  std::vector<Rgba> colors;
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      // Direction between the two neighbours; at the ends the point itself stands in for the
      // missing one.
      const Vec3 d = Normalize(line[std::min(i + 1, line.size() - 1)] - line[i > 0 ? i - 1 : 0]);
      points.push_back(line[i]);
      // The absolute value gives a line the same colour whichever way it runs. Each component maps
      // 0..1 to 60..255, so a run along x becomes (255, 60, 60) and cannot overflow a byte.
      colors.push_back({static_cast<uint8_t>(60 + 195 * std::fabs(d.x)),
                        static_cast<uint8_t>(60 + 195 * std::fabs(d.y)),
                        static_cast<uint8_t>(60 + 195 * std::fabs(d.z)), 255});
    }
    // Added to both arrays to keep them equally long, and after the last line too.
    points.push_back(Vec3(0, 0, 0));
    colors.push_back({0, 0, 0, 0});
  }
  return Write(Model(points, colors, tags),
               "Orvanta demo fibre tracts: polylines ended by origin markers", format);
}

Bytes StlBinary(const Mesh& mesh, const std::string& name) {
  const auto count = static_cast<uint32_t>(mesh.TriangleCount());
  // 80 header bytes, 4 for the count and 50 per triangle: twelve floats and a 2-byte field. One
  // triangle makes 134 bytes. The zero fill supplies the unused header bytes and the attribute
  // fields that the loop skips.
  Bytes out(84 + static_cast<size_t>(count) * 50, 0);
  // Longer names are cut at 79 bytes, which leaves the last header byte zero.
  std::memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 79));
  std::memcpy(out.data() + 80, &count, 4);  // little-endian, as the format is
  uint8_t* at = out.data() + 84;
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    const Vec3& a = mesh.positions[mesh.triangles[i]];
    const Vec3& b = mesh.positions[mesh.triangles[i + 1]];
    const Vec3& c = mesh.positions[mesh.triangles[i + 2]];
    const Vec3 n = Normalize(Cross(b - a, c - a));
    for (const Vec3& v : {n, a, b, c}) {
      const float xyz[3] = {v.x, v.y, v.z};
      std::memcpy(at, xyz, 12);
      at += 12;
    }
    at += 2;  // attribute byte count, zero
  }
  return out;
}

Bytes StlAscii(const Mesh& mesh, const std::string& name) {
  std::ostringstream text;
  // Significant digits, not decimals: 123.45678 is written as 123.4568.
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
