// orvanta-import FILE... [--json]: imports model files as the viewer does and reports
// what was found. A file that fails gives one error line; the exit code is then 1.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "import/import_error.h"
#include "import/importer/importer_factory.h"
#include "import/importer/ply_importer.h"
#include "import/memory_stream.h"
#include "import/stl/importer.h"

namespace {

using namespace Orvanta::Common;

// ImportFile fills this in, and PrintText or ToJson then reads it. Elements stay empty for STL,
// and bounds stay unset when the import yields no vertices.
struct Report {
  std::string file;
  std::string format;      // "PLY" or "STL"
  std::string encoding;    // "ascii" or "binary"
  std::string endianness;  // "little", "big", or empty for text
  std::vector<std::pair<std::string, int32_t>> elements;
  ImportMeshResult result;
  std::optional<std::pair<Vector3, Vector3>> bounds;
  double milliseconds = 0;
};

std::string Number(double value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof(text), static_cast<float>(value));
  return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

std::string Point(const Vector3& v) {
  return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")";
}

// Decides by extension alone, ignoring case: "a.b.ply" gives ".PLY" and so PLY. Everything else,
// including a path without a dot, is treated as STL.
FileType TypeOf(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  // The unsigned char parameter matters because std::toupper is undefined for negative values,
  // which bytes of a non-ASCII path can be where char is signed.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return ext == ".PLY" ? FileType::PLY : FileType::STL;
}

Report ImportFile(const std::string& path) {
  Report report;
  report.file = path;
  const auto start = std::chrono::steady_clock::now();
  auto stream = std::make_shared<MemoryStream>(MemoryStream::FromFile(path));
  const FileType type = TypeOf(path);
  report.format = ToString(type);
  // For STL the encoding is detected from the stream itself, before the importer is created on
  // that stream. Binary STL is little-endian by definition, so no further check is needed.
  if (type == FileType::STL) {
    const bool binary = Stl::Importer::IsBinary(*stream);
    report.encoding = binary ? "binary" : "ascii";
    report.endianness = binary ? "little" : "";
  }
  auto importer =
      ImporterFactory::CreateImporter(ImporterConfig(stream, type, std::make_shared<int>(0)));
  // The cast gives null for an importer of another kind, which leaves the STL values set above
  // untouched. For PLY, format and elements are read from the importer's file object before Import
  // runs.
  if (auto* ply = dynamic_cast<PlyImporter*>(importer.get())) {
    report.encoding = ply->File().IsBinaryFile() ? "binary" : "ascii";
    report.endianness = !ply->File().IsBinaryFile()     ? ""
                        : ply->File().IsBigEndianFile() ? "big"
                                                        : "little";
    for (const PlyElement& element : ply->File().GetElements()) {
      report.elements.emplace_back(element.Name, element.Size);
    }
  }
  report.result = importer->Import();
  // The time covers reading the file, detecting the type and importing. It is taken before the
  // bounds loop, so that work is not counted.
  report.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (report.result.MeshVertices && !report.result.MeshVertices->empty()) {
    // Starting from inverted infinities lets the first vertex replace both corners. With (1, 2, 3)
    // and (-1, 5, 0), lo ends as (-1, 2, 0) and hi as (1, 5, 3). The check for an empty list keeps
    // the infinities from being reported as bounds.
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (const Vector3& v : *report.result.MeshVertices) {
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    report.bounds = std::make_pair(lo, hi);
  }
  return report;
}

// A missing array counts as 0. With three indices per triangle, 36 indices give 12; the division
// drops an incomplete remainder.
size_t Count(const auto& array, size_t per = 1) {
  return array ? array->size() / per : 0;
}

void PrintText(const Report& r) {
  const ImportMeshResult& m = r.result;
  std::cout << r.file << "\n";
  std::cout << "  format: " << r.format << " " << r.encoding;
  if (!r.endianness.empty()) std::cout << " " << r.endianness << "-endian";
  std::cout << "\n";
  if (r.format == "PLY") {
    std::cout << "  elements:";
    // The first element follows a space and later ones a comma, as in "elements: vertex 8, face
    // 12".
    for (size_t i = 0; i < r.elements.size(); ++i) {
      std::cout << (i ? ", " : " ") << r.elements[i].first << " " << r.elements[i].second;
    }
    std::cout << "\n";
  }
  std::cout << "  object: " << ToString(m.ObjectType) << "\n";
  std::cout << "  tissue type: " << m.TissueType << "\n";
  std::cout << "  volume: " << Number(m.ObjectVolume) << "\n";
  std::cout << "  colour: ";
  if (m.MeshGlobalColor) {
    std::cout << Number(m.MeshGlobalColor->r) << " " << Number(m.MeshGlobalColor->g) << " "
              << Number(m.MeshGlobalColor->b) << " " << Number(m.MeshGlobalColor->a) << "\n";
  } else {
    std::cout << "none\n";
  }
  std::cout << "  vertices: " << Count(m.MeshVertices) << "\n";
  std::cout << "  triangles: " << Count(m.MeshTriangles, 3) << "\n";
  if (r.bounds) {
    std::cout << "  bounds (m): " << Point(r.bounds->first) << " to " << Point(r.bounds->second)
              << "\n";
  } else {
    std::cout << "  bounds (m): none\n";
  }
  // Mixing printf with std::cout keeps its order because the two streams are synchronised by
  // default. The flush puts this report out before the next file starts.
  std::printf("  time: %.3f ms\n", r.milliseconds);
  std::fflush(stdout);
}

// ordered_json keeps the keys in the order they are added here. Values that are absent, such as
// the endianness of a text file, become null, so their keys are still present.
nlohmann::ordered_json ToJson(const Report& r) {
  const ImportMeshResult& m = r.result;
  nlohmann::ordered_json j;
  j["file"] = r.file;
  j["format"] = r.format;
  j["encoding"] = r.encoding;
  j["endianness"] =
      r.endianness.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(r.endianness);
  if (r.format == "PLY") {
    j["elements"] = nlohmann::ordered_json::array();
    // A braced list whose items are all pairs starting with a string becomes a JSON object, so
    // each element is one object with name and rows.
    for (const auto& [name, rows] : r.elements)
      j["elements"].push_back({{"name", name}, {"rows", rows}});
  }
  j["objectType"] = ToString(m.ObjectType);
  j["tissueType"] = m.TissueType;
  j["volume"] = m.ObjectVolume;
  j["colour"] = m.MeshGlobalColor
                    ? nlohmann::ordered_json({m.MeshGlobalColor->r, m.MeshGlobalColor->g,
                                              m.MeshGlobalColor->b, m.MeshGlobalColor->a})
                    : nlohmann::ordered_json();
  j["vertices"] = Count(m.MeshVertices);
  j["triangles"] = Count(m.MeshTriangles, 3);
  if (r.bounds) {
    const auto& [lo, hi] = *r.bounds;
    j["bounds"] = {{"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}};
  } else {
    j["bounds"] = nullptr;
  }
  j["milliseconds"] = r.milliseconds;
  return j;
}

}  // namespace

// All arguments are read before the first import, so --json applies to files named before it too.
// Exit codes are 0 for success or help, 1 when a file failed and 2 when no file was given.
int main(int argc, char** argv) {
  bool json = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << "usage: orvanta-import [--json] FILE...\n";
      return 0;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::cerr << "usage: orvanta-import [--json] FILE...\n";
    return 2;
  }
  int status = 0;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const std::string& file : files) {
    // The try block sits inside the loop so that one failing file does not stop the rest: if the
    // second of three fails, the first and third are still reported and the exit code is 1.
    try {
      const Report report = ImportFile(file);
      if (json) {
        all.push_back(ToJson(report));
      } else {
        PrintText(report);
      }
    } catch (const std::exception& e) {
      status = 1;
      std::string message = e.what();
      // Line breaks in the message become spaces to keep the error on a single line.
      std::replace(message.begin(), message.end(), '\n', ' ');
      std::cerr << "orvanta-import: " << file << ": " << message << std::endl;
      // In JSON mode a failed file also keeps its place in the array, with an error in place of
      // the results.
      if (json) all.push_back({{"file", file}, {"error", message}});
    }
  }
  // Printed once after the loop, so standard output holds a single JSON array.
  if (json) std::cout << all.dump(2) << "\n";
  return status;
}
