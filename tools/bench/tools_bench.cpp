// The tools' cost, measured in one run:
//  1. frame time of a SceneView showing a large tissue mesh (1 M triangles unless told)
//     with no tool, with the clip box (six faces drawn, six planes) and with the clip
//     plane, interleaved in rounds (none, box, plane, ...) so that drift of a shared
//     machine falls on all three alike; medians of the rounds;
//  2. the time of one measurement pick (the ray through the BVHs of every tissue) on the
//     large demo study opened from the in-process service, at points spread over the
//     model on screen.
//
//   orvanta-tools-bench [--triangles N] [--seconds S] [--rounds R] [--picks P] [--smoke]
//
// --smoke: small mesh, short rounds, the (coarse) liver study. Needs an X display with GL
// (Xvfb + Mesa llvmpipe); exits 77 (skipped) without one.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuick3D>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/primitives.h"
#include "engine/quick/bench/frame_measure.h"
#include "engine/quick/scene_view.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "platform/qt/qt_background_tasks.h"
#include "platform/qt/qt_scheduler.h"
#include "store/arab.h"
#include "tools/clip_box.h"
#include "tools/clip_plane_tool.h"
#include "tools/measure.h"
#include "tools/tool_templates.h"
#include "viewer/model_scene.h"
#include "viewer/study_loader.h"
#include "viewer/test/loopback_service.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvanta;
using namespace Orvanta::Engine;
using Clock = std::chrono::steady_clock;

// The objectName must stay the same as the string main passes to findChild, which is how the C++
// side gets hold of the view.
constexpr const char* kWindowQml = R"(
import QtQuick
import QtQuick.Window
import Orvanta.Engine.Quick
Window {
    visible: true
    SceneView { objectName: "sceneView"; anchors.fill: parent }
}
)";

struct Options {
  long triangles = 1000000;
  double seconds = 2;
  int rounds = 3;
  int picks = 200;
  bool smoke = false;
};

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// for 1, 2, 3, 4 that is 3. An empty list gives 0, which FrameTimes treats as a failed
// measurement.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Mean frame time (seconds) while the model turns.
double FrameTime(QQuickWindow& window, Scene& scene, Node& model, double seconds) {
  return Engine::Quick::Bench::RunFrames(window, scene, model, seconds).FrameTime();
}

// Turns an asynchronous stream into a blocking call by running a nested event loop until the
// stream completes or fails, so events keep being handled meanwhile. Returns the last value seen,
// or nothing if none came; a failure is handed over only when the caller passes error.
template <class T>
std::optional<T> Await(const Rx::Observable<T>& stream, std::exception_ptr* error = nullptr) {
  std::optional<T> value;
  QEventLoop loop;
  bool done = false;
  auto s = stream.Subscribe([&](const T& v) { value = v; },
                            [&](std::exception_ptr e) {
                              if (error) *error = e;
                              done = true;
                              loop.quit();
                            },
                            [&] {
                              done = true;
                              loop.quit();
                            });
  // The stream may finish inside Subscribe, before the loop runs. A quit() at that point has no
  // effect on a later exec(), so entering the loop regardless would wait forever.
  if (!done) loop.exec();
  s.Unsubscribe();
  return value;
}

// Builds its own scene with one sphere, attaches both tools and switches them on in turn around
// equal measurements. Returns 0 only if all three medians are positive, so --rounds 0 counts as a
// failure.
int FrameTimes(const Options& o, QQuickWindow& window, Quick::SceneView& view) {
  // A sphere of 2L by L cells with two triangles each has about 4L² triangles, so L is the root of
  // a quarter of the request: 1000000 gives 500 latitudes and 1000 longitudes. The minimum of 2
  // covers very small requests.
  const int latitudes = std::max(2, static_cast<int>(std::lround(std::sqrt(o.triangles / 4.0))));
  auto mesh = Primitives::MakeSphere(0.5f, 2 * latitudes, latitudes);
  Scene scene;
  scene.SetScreen(390, 844);
  auto material = Panel::Component::MakeModelMaterial();
  Node* group = scene.CreateNode("ModelGroup");
  Node* tissues = scene.CreateNode("TissueGroup", group);
  Node* tissue = scene.CreateNode("Tissue", tissues);
  auto* renderer = tissue->AddComponent<MeshRenderer>(mesh, material);
  Node* eye = scene.CreateNode("Main Camera");
  auto* camera = eye->AddComponent<Camera>();
  // Horizontal half angle of the portrait window, from a vertical half angle of 30 degrees:
  // atan(0.577 * 390 / 844) is about 14.9 degrees. At distance 0.6 / sin(14.9°), roughly 2.33, a
  // sphere of radius 0.6 would just touch the side edges, so the mesh of radius 0.5 fits with a
  // margin.
  const float halfFov = std::atan(std::tan(30 * kDeg2Rad) * 390 / 844.0f);
  eye->SetPosition(Vec3(0, 0, -0.6f / std::sin(halfFov)));
  camera->SetNearClipPlane(0.05f);
  camera->SetFarClipPlane(10);
  auto* box = tissues->AddComponent<Model::Tools::ClipBox>();
  auto* plane = tissues->AddComponent<Model::Tools::ClipPlaneTool>();
  std::vector<MeshRenderer*> renderers{renderer};
  plane->SetClippedRenderers(&renderers);
  view.SetScene(&scene);
  scene.Step();
  // A box with two faces pulled in, so that it cuts; the plane through the centre.
  box->SetOffset(Coordinate::BoxPlaneOffset(-0.2f, 0, 0.15f, 0, 0, 0));
  plane->SetActive(true);
  for (int i = 0; i < 15; ++i) scene.Step();
  plane->SetActive(false);
  FrameTime(window, scene, *tissue, 0.5);  // uploads the mesh and compiles the shaders

  // Each round leaves both tools switched off, so the next plain measurement starts from the same
  // state as the first.
  std::vector<double> none, withBox, withPlane;
  for (int r = 0; r < o.rounds; ++r) {
    none.push_back(FrameTime(window, scene, *tissue, o.seconds));
    box->SetActive(true);
    withBox.push_back(FrameTime(window, scene, *tissue, o.seconds));
    box->SetActive(false);
    plane->SetActive(true);
    withPlane.push_back(FrameTime(window, scene, *tissue, o.seconds));
    plane->SetActive(false);
  }
  const double n = Median(none), b = Median(withBox), p = Median(withPlane);
  std::printf("frame time, %zu triangles, window 390x844, medians of %d rounds of %.1f s:\n",
              mesh->PrimitiveCount(), o.rounds, o.seconds);
  std::printf("  no tool    %.2f ms (%.1f fps)\n", n * 1e3, n > 0 ? 1 / n : 0);
  std::printf("  clip box   %.2f ms (%.1f fps), %.3f x the frame time without\n", b * 1e3,
              b > 0 ? 1 / b : 0, n > 0 ? b / n : 0);
  std::printf("  clip plane %.2f ms (%.1f fps), %.3f x the frame time without\n", p * 1e3,
              p > 0 ? 1 / p : 0, n > 0 ? p / n : 0);
  // The scene is a local and the view outlives it, so the view has to let go of it before this
  // function returns.
  view.SetScene(nullptr);
  return n > 0 && b > 0 && p > 0 ? 0 : 1;
}

// Starts the demo service, signs in, loads one study through the real loader and times single
// picks on it. Returns 1 if the sign-in or the load fails. The locals depend on their order of
// declaration, because they are destroyed in reverse.
int PickTimes(const Options& o) {
  const fs::path dir =
      fs::temp_directory_path() /
      ("orvanta-tools-bench-" + std::to_string(QCoreApplication::applicationPid()));
  // Removed last, once the service has stopped.
  struct RemovedAtEnd {
    fs::path dir;
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor.
    ~RemovedAtEnd() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } removed{dir};
  Testing::LoopbackService service(dir / "server", 4);
  service.SeedDemo(o.smoke);
  service.Start();
  Platform::QtScheduler scheduler;
  Platform::QtBackgroundTasks background;
  const auto login =
      Await(Testing::LoopbackService::SignIn("13800000001", "demo1234", "BENCH", scheduler));
  // Three separate failures: no answer at all, an answer whose code refuses the sign-in, and an
  // accepted one that carries no data.
  if (!login || login->code != 200 || !login->data) {
    std::fputs("orvanta-tools-bench: cannot sign in to the demo service\n", stderr);
    return 1;
  }
  // Has to come before the loader is used, so that its requests are made as the signed-in user.
  Testing::LoopbackService::Authorize(login->data->token());
  const std::string name = o.smoke ? "肝脏肿瘤三维重建" : "全腹部高精度重建（性能测试）";
  const std::string guid = service.StudyNamed(login->data->id.value_or(""), name);
  fs::create_directories(dir / "app");
  Utilities::Arab database(Utilities::ArabOptions{(dir / "app").string(), {}});

  Scene scene;
  scene.SetScreen(390, 844);
  auto* camera = scene.CreateNode("Main Camera")->AddComponent<Camera>();
  camera->SetNearClipPlane(0.01f);
  camera->SetFarClipPlane(100);
  Panel::Component::ModelScene model(scene, Panel::Component::MakeModelMaterial());
  Panel::Component::StudyLoader loader({&scheduler, &background, dir / "app", &database}, model,
                                       login->data->id.value_or(""));
  std::exception_ptr error;
  const auto loaded = Await(loader.Load(guid), &error);
  int rc = 0;
  if (!loaded) {
    std::fprintf(stderr, "orvanta-tools-bench: %s\n",
                 Panel::Component::DescribeFailure(error).c_str());
    rc = 1;
  } else {
    const Bounds bounds = model.Complete(*camera, 390 / 844.0f);
    scene.Step();
    // Picks at points spread over the model's screen box (misses included, as taps are).
    const Vec3 lo = camera->WorldToScreenPoint(bounds.center - bounds.extents * 0.8f);
    const Vec3 hi = camera->WorldToScreenPoint(bounds.center + bounds.extents * 0.8f);
    // The fixed seed gives the same sequence of points in every run, which keeps runs on the same
    // study comparable.
    Random random(7);
    std::vector<double> seconds;
    int hits = 0;
    for (int i = 0; i < o.picks; ++i) {
      // Projection can swap which corner has the smaller screen coordinate, so each range is put
      // in order first.
      const Vec2 at(random.Range(std::min(lo.x, hi.x), std::max(lo.x, hi.x)),
                    random.Range(std::min(lo.y, hi.y), std::max(lo.y, hi.y)));
      // Only the pick lies between the two clock readings; choosing the point and storing the
      // result stay outside.
      const auto start = Clock::now();
      const Panel::MeasureHitResult hit = Panel::TissueHit(scene, *model.TissueGroup(), at);
      seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      hits += hit.HitTestSuccess;
    }
    // The percentile and the maximum below are read by position and need sorted samples. With 200
    // picks the index is 200 * 9 / 10 = 180, the 181st smallest; the slowest is the last.
    std::sort(seconds.begin(), seconds.end());
    std::printf(
        "measurement pick on \"%s\" (%zu objects, %zu triangles), %d picks (%d on a tissue), "
        "main thread:\n  median %.3f ms, 90th percentile %.3f ms, slowest %.3f ms\n",
        name.c_str(), model.ObjectCount(), model.TriangleCount(), o.picks, hits,
        Median(seconds) * 1e3, seconds[seconds.size() * 9 / 10] * 1e3, seconds.back() * 1e3);
    // Loading can leave file writes unfinished. They are waited for here, while the loader, the
    // database and the directory still exist, and events are processed in slices of up to 5 ms so
    // that completions can arrive.
    while (loader.Downloader().PendingWrites() > 0)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return rc;
}

}  // namespace

// Exit codes: 0 when both measurements succeed, 1 when something fails, 2 for bad arguments and 77
// for skipped.
int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    // Options apply from left to right and this one overwrites four values: "--smoke --picks 50"
    // makes 50 picks, but "--picks 50 --smoke" makes 20.
    if (a == "--smoke") {
      o.smoke = true;
      o.triangles = 20000;
      o.seconds = 0.2;
      o.rounds = 1;
      o.picks = 20;
    } else if (a == "--triangles" && more) {
      o.triangles = std::atol(argv[++i]);
    } else if (a == "--seconds" && more) {
      o.seconds = std::atof(argv[++i]);
    } else if (a == "--rounds" && more) {
      o.rounds = std::atoi(argv[++i]);
    } else if (a == "--picks" && more) {
      o.picks = std::atoi(argv[++i]);
    } else {
      std::fputs(
          "usage: orvanta-tools-bench [--triangles N] [--seconds S] [--rounds R] [--picks P] "
          "[--smoke]\n",
          stderr);
      return 2;
    }
  }
  // Checked before QGuiApplication is constructed, because Qt ends the process itself when it
  // cannot reach a display, and the skip code would be lost.
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::puts("skipped: no DISPLAY (run under xvfb-run with GLX)");
    return 77;
  }
  QGuiApplication app(argc, argv);
  // The default format affects only windows created afterwards, so it is set before the QML is
  // loaded.
  QSurfaceFormat format = QQuick3D::idealSurfaceFormat();
  format.setSwapInterval(0);  // measure rendering, not the display's refresh
  QSurfaceFormat::setDefaultFormat(format);
  // The QML text imports this module, so its types must be registered before loadData. The tool
  // templates must likewise be there before FrameTimes creates a ClipBox, which loads its face
  // template on creation.
  Quick::RegisterQmlTypes();
  Model::Tools::RegisterToolTemplates();
  QQmlApplicationEngine engine;
  engine.loadData(kWindowQml);
  // A QML error does not throw; it shows only as a missing root object.
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  auto* view = window->findChild<Quick::SceneView*>("sceneView");
  // The same 390 by 844 is used for both scenes' screens and for the aspect ratios above, so these
  // numbers have to change together.
  window->resize(390, 844);
  std::printf("CPUs %u\n", std::thread::hardware_concurrency());
  // Both parts run even if the first fails, so one failure does not hide the other's figures.
  const int frames = FrameTimes(o, *window, *view);
  const int picks = PickTimes(o);
  return frames || picks ? 1 : 0;
}
