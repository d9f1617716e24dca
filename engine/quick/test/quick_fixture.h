#pragma once
// A real window with a SceneView (loaded through QML, as pages do) over a scene that the
// test ticks by hand, and pixel reading. Needs an X display with GL (Xvfb + llvmpipe):
// without DISPLAY the tests skip.
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuick3D>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/mesh_renderer.h"
#include "engine/node.h"
#include "engine/primitives.h"
#include "engine/quick/scene_view.h"
#include "engine/scene.h"

namespace Orvanta::Engine::Quick::Testing {

inline QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "engine_quick_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    auto* a = new QGuiApplication(argc, argv);
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    RegisterQmlTypes();
    return a;
  }();
  return *app;
}

inline bool HaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

#define ORVANTA_REQUIRE_DISPLAY()                                                          \
  do {                                                                                     \
    if (!::Orvanta::Engine::Quick::Testing::HaveDisplay())                                 \
      GTEST_SKIP() << "no DISPLAY: the 3D tests need an X server with GL (run them under " \
                      "xvfb-run)";                                                         \
  } while (0)

struct Rgb {
  int r = 0, g = 0, b = 0;
  static Rgb Of(const Color& c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
  }
  int Distance(const Rgb& o) const {
    return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)});
  }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class QuickFixture : public ::testing::Test {
 protected:
  static constexpr int kSize = 200;
  static constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1.0f};

  void SetUp() override {
    ORVANTA_REQUIRE_DISPLAY();
    App();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->loadData(R"(
import QtQuick
import QtQuick.Window
import Orvanta.Engine.Quick
Window {
    width: 200
    height: 200
    visible: true
    SceneView { objectName: "sceneView"; anchors.fill: parent }
}
)");
    ASSERT_FALSE(engine_->rootObjects().isEmpty());
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    ASSERT_NE(window_, nullptr);
    view_ = window_->findChild<SceneView*>("sceneView");
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));

    cameraNode_ = scene_.CreateNode("Main Camera");
    camera_ = cameraNode_->AddComponent<Camera>();
    camera_->SetBackgroundColor(kBackground);
    cameraNode_->SetPosition(Vec3(0, 0, -2));
    view_->SetScene(&scene_);
  }

  void TearDown() override {
    if (view_) view_->SetScene(nullptr);
    engine_.reset();
  }

  // A frame of the engine (mirrored at its end), a few frames of the window (2D content
  // in the 3D scene, such as labels, shows a frame after it was made), and the window's
  // pixels.
  QImage Render() {
    scene_.Step();
    for (int i = 0; i < 3; ++i) {
      QSignalSpy swapped(window_, &QQuickWindow::frameSwapped);
      window_->update();
      EXPECT_TRUE(swapped.wait(5000)) << "no frame";
    }
    QImage image = window_->grabWindow().convertToFormat(QImage::Format_RGB32);
    // ORVANTA_TEST_IMAGES=<dir> keeps every frame for looking at.
    if (const char* dir = std::getenv("ORVANTA_TEST_IMAGES")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = std::string(info->test_suite_name()) + "." + info->name();
      for (char& c : name)
        if (c == '/') c = '_';
      image.save(QString::fromStdString(std::string(dir) + "/" + name + "." +
                                        std::to_string(++frames_) + ".png"));
    }
    return image;
  }

  // The pixel at an engine screen point (origin bottom left).
  static Rgb At(const QImage& image, float x, float y) {
    const int px = static_cast<int>(std::floor(x));
    const int py = image.height() - 1 - static_cast<int>(std::floor(y));
    const QColor c = image.pixelColor(std::clamp(px, 0, image.width() - 1),
                                      std::clamp(py, 0, image.height() - 1));
    return {c.red(), c.green(), c.blue()};
  }
  Rgb AtWorld(const QImage& image, const Vec3& world) const {
    const Vec3 s = camera_->WorldToScreenPoint(world);
    return At(image, s.x, s.y);
  }

  // A quad facing the camera, `size` wide, centred at `centre`.
  Node* AddQuad(const std::shared_ptr<Material>& material, const Vec3& centre = Vec3(0),
                float size = 2, std::shared_ptr<Mesh> mesh = nullptr) {
    Node* node = scene_.CreateNode("Quad");
    node->AddComponent<MeshRenderer>(mesh ? mesh : Primitives::QuadMesh(), material);
    node->SetLocalEulerAngles(Vec3(-90, 0, 0));  // +Y (the quad's front) towards -Z
    node->SetLocalScale(Vec3(size / 10));
    node->SetPosition(centre);
    return node;
  }

 public:
  static std::shared_ptr<Material> Flat(const Color& color) {
    auto m = std::make_shared<Material>("Orvanta/Tissue");
    m->SetColor("_Color", color);
    m->EnableKeyword("_IGNOREVERTEXCOLOR_ON");
    return m;
  }

 protected:
  Scene scene_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
  SceneView* view_ = nullptr;
  Node* cameraNode_ = nullptr;
  Camera* camera_ = nullptr;
  int frames_ = 0;
};

}  // namespace Orvanta::Engine::Quick::Testing
