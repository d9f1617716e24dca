#include "app/view/view_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuick3D>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"
#include "engine/primitives.h"
#include "engine/quick/scene_view.h"

namespace Orvanta::App::View {

namespace {
// A window that shows no frame (closed at once, or its display gone) holds the start no
// longer than this.
constexpr std::chrono::milliseconds kWarmUpFrameWait{5000};

constexpr const char* kWindowQml = R"(
import QtQuick
import QtQuick.Window
import Orvanta.Engine.Quick

Window {
    title: "orvanta-view"
    visible: true
    SceneView {
        objectName: "sceneView"
        anchors.fill: parent
    }
}
)";
}  // namespace

void SaveScreenshotOnceShown(QQuickWindow& window, Engine::Quick::SceneView& view,
                             const std::string& out, size_t expectModels, int frame) {
  const QString file = QString::fromStdString(out);
  auto frames = std::make_shared<int>(0);
  QQuickWindow* w = &window;
  Engine::Quick::SceneView* v = &view;
  QObject::connect(
      w, &QQuickWindow::frameSwapped, w,
      [w, v, file, frames, expectModels, frame] {
        if (*frames >= frame || v->Stats().models < expectModels || ++*frames < frame) return;
        const QImage image = w->grabWindow();
        // Light compression: the file is about half again as large, written in 60 % of
        // the time, and the process waits for it.
        const bool saved = !image.isNull() && image.save(file, nullptr, 80);
        if (!saved) std::fprintf(stderr, "orvanta-view: cannot write %s\n", qPrintable(file));
        QCoreApplication::exit(saved ? 0 : 1);
      },
      Qt::QueuedConnection);
  QTimer::singleShot(60000, w, [] {
    std::fputs("orvanta-view: no frame within 60 s\n", stderr);
    QCoreApplication::exit(1);
  });
}

void UseIdealSurfaceFormat() {
  static const bool set = [] {
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    return true;
  }();
  (void)set;
}

SceneWindow::SceneWindow(const WindowOptions& options) {
  UseIdealSurfaceFormat();
  Engine::Quick::RegisterQmlTypes();
  engine_ = std::make_unique<QQmlApplicationEngine>();
  engine_->loadData(kWindowQml);
  if (engine_->rootObjects().isEmpty()) return;
  window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
  view_ = window_ ? window_->findChild<Engine::Quick::SceneView*>("sceneView") : nullptr;
  if (view_) window_->resize(options.width, options.height);
}

SceneWindow::~SceneWindow() {
  if (view_) view_->SetScene(nullptr);
}

void SceneWindow::WarmUp(const Engine::Color& background) {
  if (!view_) return;
  // Showing a window holds the GUI thread until its first frame is on screen, shaders
  // compiled and all: that frame is only the background, and the specks follow in a frame
  // whose compiles hold the render thread alone, while the caller goes on (a sign-in, a
  // study's load).
  warmUp_ = std::make_unique<Engine::Scene>();
  Engine::Node* eye = warmUp_->CreateNode("Main Camera");
  eye->AddComponent<Engine::Camera>()->SetBackgroundColor(background);
  view_->SetScene(warmUp_.get());
  QEventLoop shown;
  QObject::connect(window_, &QQuickWindow::frameSwapped, &shown, &QEventLoop::quit,
                   Qt::QueuedConnection);
  QTimer::singleShot(kWarmUpFrameWait, &shown, &QEventLoop::quit);
  shown.exec();
  // Closed, coloured tissues, one opaque and one translucent, as studies have them: the
  // same shaders and pipeline states as theirs, on specks in the background's colour.
  auto mesh = Engine::Primitives::MakeClosedSphere(0.002f, 12, 6);
  mesh->SetColors(std::vector<Engine::Color32>(mesh->VertexCount(), {255, 255, 255, 255}));
  for (const bool translucent : {false, true}) {
    auto material = std::make_shared<Engine::Material>("Orvanta/Tissue");
    material->SetColor("_Color", background);
    material->EnableKeyword("_NORMAL_ON");
    if (translucent) {
      material->SetFloat("_Alpha", 0.5f);
      material->SetFloat("_SrcBlend", 5);
      material->SetFloat("_DstBlend", 10);
      material->SetRenderQueue(Engine::RenderQueue::AlphaTest);
    }
    Engine::Node* speck = warmUp_->CreateNode("Warm-up");
    speck->AddComponent<Engine::MeshRenderer>(mesh, material);
    speck->SetPosition(eye->Position() + eye->Forward());
  }
  view_->sync();
  window_->update();
}

int SceneWindow::Run(Engine::Scene& scene, Platform::QtScheduler& scheduler,
                     const WindowOptions& options) {
  if (!view_) return 1;
  view_->DriveFrames(&scheduler);
  view_->SetScene(&scene);
  warmUp_.reset();
  if (options.screenshot)
    SaveScreenshotOnceShown(*window_, *view_, *options.screenshot, options.expectModels);
  const int rc = QCoreApplication::exec();
  view_->SetScene(nullptr);
  return rc;
}

int ShowScene(Engine::Scene& scene, Platform::QtScheduler& scheduler,
              const WindowOptions& options) {
  SceneWindow window(options);
  return window.Run(scene, scheduler, options);
}

}  // namespace Orvanta::App::View
