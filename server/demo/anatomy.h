#pragma once
// The demo studies' anatomy, built from implicit fields in millimetres in the patient
// frame (x towards the patient's left, y towards the back, z towards the head): organs,
// vessels, lesions, needles and nerve fibres of the abdomen; pelvis, femurs and hip
// prostheses; the knee with estimated cartilage and knee prostheses; lungs with nodules.
// Everything is a pure function of the seed.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/demo/mesh.h"
#include "server/demo/model_files.h"

namespace Orvanta::Server::Demo {

enum class FileFormat { PlyBinary, PlyAscii, StlBinary, StlAscii };

struct TissueModel {
  std::string name;
  Kind kind = Kind::TriMesh;
  int level = 0;
  uint8_t tissueType = 0;
  Rgba color{200, 200, 200, 255};
  bool writeGlobalColor = true;  // g_color element in the file
  bool colorText = true;         // the descriptor's `color`
  FileFormat format = FileFormat::PlyBinary;
  Mesh mesh;
  std::vector<std::pair<Vec3, Vec3>> needles;
  std::vector<std::vector<Vec3>> fibers;
  std::optional<std::string> lesionInfo;      // JSON of the lesion figures
  std::optional<std::string> prosthesisInfo;  // JSON of the prosthesis record
  float volumeCm3 = 0;
};

struct StudyModel {
  std::vector<TissueModel> tissues;
  int surgeryType = 0;
  std::string generateInfo;  // JSON of the hip or knee plan, or ""
};

struct LiverOptions {
  float organCell = 1.5f;   // mm
  float vesselCell = 0.9f;  // mm
  float tumourScale = 1.0f;
  bool withFace = true;  // a body surface of type Face (never displayed)
  float skinCell = 0;    // > 0: a displayed body surface at this resolution
  float coarsen = 1;     // multiplies every grid cell (quick, rougher meshes)
  int threads = 4;
};

StudyModel LiverStudy(uint64_t seed, const LiverOptions& options);
// `coarsen` multiplies every grid cell (quick, rougher meshes for tests).
StudyModel HipStudy(uint64_t seed, int threads = 4, float coarsen = 1);
StudyModel KneeStudy(uint64_t seed, int threads = 4, float coarsen = 1);
StudyModel LungStudy(uint64_t seed, int threads = 4, float coarsen = 1);

// Bytes of one tissue's model file and its file name extension.
std::pair<Bytes, std::string> EncodeTissue(const TissueModel& tissue);

}  // namespace Orvanta::Server::Demo
