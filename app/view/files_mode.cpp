#include "app/view/files_mode.h"

#include <QEventLoop>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/view/view_scene.h"
#include "engine/primitives.h"
#include "engine/quick/mesh_geometry.h"
#include "viewer/model_parser.h"
#include "viewer/study_cache.h"

namespace Orvanta::App::View {
namespace {

using Common::MeshData;

// A study descriptor for a file: named by its stem, its type as the importer finds it.
DOs::TissueFileDescriptor DescriptorOf(const std::filesystem::path& path) {
  DOs::TissueFileDescriptor d;
  d.id = path.filename().string();
  d.displayName = path.stem().string();
  d.extension = path.extension().string();
  d.groupType = -1;
  d.fileData = Common::StudyCache::ReadWhole(path);
  return d;
}

MeshData FromMesh(const std::string& name, const Engine::Mesh& mesh, const Engine::Quat& turn,
                  const Engine::Vec3& offset, Common::Color color) {
  MeshData m;
  m.Name = m.TissueID = name;
  std::vector<Common::Vector3> vertices, normals;
  for (const Engine::Vec3& p : mesh.Positions()) {
    const Engine::Vec3 v = turn * p + offset;
    vertices.push_back({v.x, v.y, v.z});
  }
  for (const Engine::Vec3& n : mesh.Normals()) {
    const Engine::Vec3 v = turn * n;
    normals.push_back({v.x, v.y, v.z});
  }
  m.Vertices = std::move(vertices);
  m.Normals = std::move(normals);
  m.Triangles = Common::IndexArray(mesh.Indices().begin(), mesh.Indices().end());
  m.MaterialColor = color;
  return m;
}

// A torus tilted towards the camera so that its hole shows, and a half-transparent
// sphere beside it.
std::vector<MeshData> DemoRecords() {
  std::vector<MeshData> out;
  out.push_back(FromMesh("Torus", *Engine::Primitives::MakeTorus(0.06f, 0.022f, 96, 48),
                         Engine::AngleAxis(-60, Engine::kRight), Engine::Vec3(0),
                         {0.85f, 0.36f, 0.32f, 1}));
  out.push_back(FromMesh("Sphere", *Engine::Primitives::MakeSphere(0.035f, 64, 32),
                         Engine::Identity(), Engine::Vec3(0.09f, 0.02f, 0),
                         {0.95f, 0.8f, 0.3f, 0.5f}));
  return out;
}

size_t Primitives(const MeshData& m) {
  if (m.Type == Common::ObjectType::PUNCTURE_NEEDLE) return 1;
  if (!m.Triangles || !m.Vertices || m.Vertices->empty()) return 0;
  return m.Triangles->size() / (m.Type == Common::ObjectType::FIBER ? 2 : 3);
}

// One file read and imported: its records, or why it shows nothing.
struct ImportedFile {
  std::vector<MeshData> records;
  size_t vertices = 0, primitives = 0;
  bool study = false;
  std::string error;
};

ImportedFile ImportFile(const Common::ModelParser& parser, const std::string& file) {
  ImportedFile out;
  try {
    DOs::TissueFileDescriptor d = DescriptorOf(file);
    Common::ImportMeshResult result = parser.LoadMeshData(d);
    out.records = parser.ParseMeshData(result);
    for (MeshData& m : out.records) {
      out.vertices += m.Vertices ? m.Vertices->size() : 0;
      out.primitives += Primitives(m);
      // The engine's mesh and its bytes for Qt are made here too, beside the window's
      // start; the import's arrays go at once.
      if (m.Type == Common::ObjectType::PUNCTURE_NEEDLE) continue;
      m.Mesh = Panel::Component::ModelScene::BuildMesh(m);
      Engine::Quick::MeshGeometry::PrepareAhead(m.Mesh);
      m.Vertices.reset();
      m.Normals.reset();
      m.Colors32.reset();
      m.Triangles.reset();
    }
    if (out.primitives == 0) out.error = "no triangles or lines";
    out.study = result.TissueType >= 0;
  } catch (const Common::MeshLoadError& e) {
    out.error = e.Reason();
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace

int RunFilesMode(const ViewOptions& options) {
  Platform::QtScheduler scheduler;
  ViewScene view(scheduler, options);
  const Common::ModelParser parser(view.model.ModelMaterial());
  std::optional<SceneWindow> window;
  // The files are read and imported on a thread while the window, its graphics and the
  // tissue shaders start: the two take about as long.
  std::vector<ImportedFile> imported(options.files.size());
  {
    QEventLoop loop;
    std::atomic<bool> done = false;
    std::jthread importer([&] {
      for (size_t i = 0; i < options.files.size(); ++i)
        imported[i] = ImportFile(parser, options.files[i]);
      done = true;
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    window.emplace(WindowOptions{options.width, options.height, options.screenshot, 1});
    window->WarmUp(kViewBackground);
    if (!done) loop.exec();
  }
  bool study = false;  // a file names its tissue type: it is a patient study's
  for (size_t i = 0; i < imported.size(); ++i) {
    const std::string& file = options.files[i];
    ImportedFile& f = imported[i];
    if (!f.error.empty()) {
      std::fprintf(stderr, "orvanta-view: %s: %s\n", file.c_str(), f.error.c_str());
      continue;
    }
    study = study || f.study;
    for (MeshData& m : f.records) view.model.HandleMeshData(m);
    const bool lines = f.records.front().Type == Common::ObjectType::FIBER;
    std::printf("%s: %zu vertices, %zu %s\n", file.c_str(), f.vertices, f.primitives,
                lines ? "lines" : "triangles");
  }
  std::vector<ImportedFile>().swap(imported);  // the scene has its copies
  if (options.demo)
    for (MeshData& m : DemoRecords()) view.model.HandleMeshData(m);
  if (view.model.ObjectCount() == 0) {
    std::fputs("orvanta-view: nothing to show\n", stderr);
    return 1;
  }
  const bool files = !options.files.empty();
  return view.Show(options, files && !study ? Framing::ThreeQuarter : Framing::Front, &*window);
}

}  // namespace Orvanta::App::View
