// Frames per second of a SceneView showing one large tissue mesh, without and with two
// clip planes, measured in one run (same window, same mesh, one after the other).
//
//   orvanta-render-bench [--triangles N] [--seconds S] [--size WxH]
//
// Needs an X display with GL (Xvfb + Mesa llvmpipe here); exits 77 (skipped) without one.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlApplicationEngine>
#include <QQuick3D>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "engine/camera.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"
#include "engine/primitives.h"
#include "engine/quick/bench/frame_measure.h"
#include "engine/quick/scene_view.h"
#include "engine/scene.h"

namespace {

using namespace Orvanta::Engine;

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
  double seconds = 3;
  int width = 390, height = 844;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    if (a == "--triangles") {
      o.triangles = std::atol(argv[++i]);
    } else if (a == "--seconds") {
      o.seconds = std::atof(argv[++i]);
    } else if (a == "--size") {
      if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2) return false;
    } else {
      return false;
    }
  }
  return o.triangles >= 8 && o.seconds > 0 && o.width > 0 && o.height > 0;
}

using Orvanta::Engine::Quick::Bench::FrameRun;

// Two set-ups measured in turns, so that load from elsewhere on the machine falls on both
// alike and their ratio holds still.
std::pair<FrameRun, FrameRun> Alternate(QQuickWindow& window, Scene& scene, Node& model,
                                        double seconds, const std::function<void()>& first,
                                        const std::function<void()>& second) {
  constexpr int kRounds = 4;
  FrameRun totals[2];
  for (int round = 0; round < kRounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      (k == 0 ? first : second)();
      scene.Step();
      const FrameRun run =
          Orvanta::Engine::Quick::Bench::RunFrames(window, scene, model, seconds / kRounds, 2);
      totals[k].frames += run.frames;
      totals[k].seconds += run.seconds;
    }
  }
  return {totals[0], totals[1]};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fputs("usage: orvanta-render-bench [--triangles N] [--seconds S] [--size WxH]\n", stderr);
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::puts("skipped: no DISPLAY (run under xvfb-run with GLX)");
    return 77;
  }
  QGuiApplication app(argc, argv);
  QSurfaceFormat format = QQuick3D::idealSurfaceFormat();
  format.setSwapInterval(0);  // measure rendering, not the display's refresh
  QSurfaceFormat::setDefaultFormat(format);
  Orvanta::Engine::Quick::RegisterQmlTypes();

  QQmlApplicationEngine engine;
  engine.loadData(kWindowQml);
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  auto* view = window->findChild<Orvanta::Engine::Quick::SceneView*>("sceneView");
  window->resize(options.width, options.height);

  std::string renderer = "unknown";
  QObject::connect(
      window, &QQuickWindow::beforeRendering, window,
      [&renderer] {
        if (renderer != "unknown") return;
        if (auto* context = QOpenGLContext::currentContext()) {
          const auto* name = context->functions()->glGetString(GL_RENDERER);
          if (name) renderer = reinterpret_cast<const char*>(name);
        }
      },
      Qt::DirectConnection);

  // A sphere of about the asked number of triangles: 2 x longitudes x latitudes.
  const int latitudes =
      std::max(2, static_cast<int>(std::lround(std::sqrt(options.triangles / 4.0))));
  const int longitudes = 2 * latitudes;
  // Closed, as imported tissues are, so that a cut shows its solid surface.
  auto mesh = Primitives::MakeClosedSphere(0.5f, longitudes, latitudes);
  Scene scene;
  scene.SetScreen(static_cast<float>(options.width), static_cast<float>(options.height));
  auto material = std::make_shared<Material>("Orvanta/Tissue");
  material->SetColor("_Color", Color(0.85f, 0.4f, 0.35f, 1));
  material->EnableKeyword("_NORMAL_ON");
  material->EnableKeyword("_IGNOREVERTEXCOLOR_ON");
  Node* tissue = scene.CreateNode("Tissue");
  auto* meshRenderer = tissue->AddComponent<MeshRenderer>(mesh, material);
  Node* eye = scene.CreateNode("Main Camera");
  auto* camera = eye->AddComponent<Camera>();
  // The sphere just fills the narrower side.
  const float aspect = static_cast<float>(options.width) / options.height;
  const float halfFov = std::min(30 * kDeg2Rad, std::atan(std::tan(30 * kDeg2Rad) * aspect));
  eye->SetPosition(Vec3(0, 0, -0.5f / std::sin(halfFov)));
  camera->SetNearClipPlane(0.05f);
  camera->SetFarClipPlane(10);
  view->SetScene(&scene);
  scene.Step();

  // The first frame uploads the mesh and compiles the shaders.
  QElapsedTimer first;
  first.start();
  {
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
  }
  const double firstFrameSeconds = first.nsecsElapsed() / 1e9;
  // Plain against two clip planes; with them, solid cuts against the hollow shell.
  auto planes = [&](bool on) {
    material->SetKeyword("_CLIPPING_PLANE_LEFT", on);
    material->SetKeyword("_CLIPPING_PLANE_TOP", on);
    PropertyBlock block;
    if (on) {
      block.SetVector("_ClipPlaneLeft", Vec4(-1, 0, 0, 0.2f));  // cuts x < -0.2
      block.SetVector("_ClipPlaneTop", Vec4(0, 1, 0, 0.2f));    // cuts y > 0.2
    }
    meshRenderer->SetPropertyBlock(block);
  };
  const auto [plainRun, clippedRun] = Alternate(
      *window, scene, *tissue, options.seconds, [&] { planes(false); }, [&] { planes(true); });
  const auto [solidRun, hollowRun] = Alternate(
      *window, scene, *tissue, options.seconds, [&] { scene.SetSolidCuts(true); },
      [&] { scene.SetSolidCuts(false); });
  const double plain = plainRun.FramesPerSecond(), clipped = clippedRun.FramesPerSecond();
  const double solid = solidRun.FramesPerSecond(), hollow = hollowRun.FramesPerSecond();

  // Three nested translucent tissues (the big one and two inside it), sorted by sides and
  // in one pass.
  planes(false);
  scene.SetSolidCuts(true);
  material->SetFloat("_Alpha", 0.4f);
  material->SetFloat("_SrcBlend", 5);
  material->SetFloat("_DstBlend", 10);
  material->SetRenderQueue(RenderQueue::AlphaTest);
  for (float radius : {0.35f, 0.2f}) {
    auto inner = std::make_shared<Material>(*material);
    inner->SetColor("_Color", Color(0.3f, 0.5f, 0.9f, 1));
    Node* node = tissue->CreateChild("Inner");
    node->AddComponent<MeshRenderer>(
        Primitives::MakeClosedSphere(radius, longitudes / 2, latitudes / 2), inner);
  }
  const auto [sortedRun, unsortedRun] = Alternate(
      *window, scene, *tissue, options.seconds, [&] { scene.SetNestedTranslucency(true); },
      [&] { scene.SetNestedTranslucency(false); });
  const double sorted = sortedRun.FramesPerSecond(), unsorted = unsortedRun.FramesPerSecond();

  std::printf("renderer: %s, window %dx%d, %zu triangles (%zu vertices)\n", renderer.c_str(),
              options.width, options.height, mesh->PrimitiveCount(), mesh->VertexCount());
  std::printf("first frame: %.2f s\n", firstFrameSeconds);
  std::printf(
      "frames per second (each pair measured in turns): plain %.2f, two clip planes %.2f;\n"
      "two clip planes with solid cuts %.2f, hollow %.2f\n"
      "ratios: clipped/plain %.3f, solid/hollow %.3f\n"
      "three nested translucent tissues: %.2f sorted by sides, %.2f in one pass, ratio %.3f\n",
      plain, clipped, solid, hollow, plain > 0 ? clipped / plain : 0.0,
      hollow > 0 ? solid / hollow : 0.0, sorted, unsorted, unsorted > 0 ? sorted / unsorted : 0.0);
  view->SetScene(nullptr);
  return plain > 0 && clipped > 0 && solid > 0 && hollow > 0 && sorted > 0 && unsorted > 0 ? 0 : 1;
}
