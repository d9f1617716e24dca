#pragma once
// Continuous rendering for frame benchmarks: counts swapped frames over `seconds`, after
// `warmup` frames. Every frame turns the model a little (an engine frame mirrored into the
// view), as while the user turns it: a view whose scene did not change would not draw its
// 3D layer again.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QQuickWindow>
#include <QTimer>

#include "engine/node.h"
#include "engine/scene.h"

namespace Orvanta::Engine::Quick::Bench {

struct FrameRun {
  int frames = 0;      // after the warm-up
  double seconds = 0;  // over those frames
  double FramesPerSecond() const { return seconds > 0 ? frames / seconds : 0; }
  double FrameTime() const { return frames > 0 ? seconds / frames : 0; }
};

inline FrameRun RunFrames(QQuickWindow& window, Scene& scene, Node& model, double seconds,
                          int warmup = 5) {
  int frames = 0;
  QElapsedTimer clock;
  QEventLoop loop;
  auto connection = QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [&] {
        ++frames;
        if (frames == warmup) clock.start();
        if (frames > warmup && clock.elapsed() >= seconds * 1000) {
          loop.quit();
          return;
        }
        model.Rotate(Vec3(0, 0.5f, 0));
        scene.Step();
        window.update();
      },
      Qt::QueuedConnection);
  QTimer::singleShot(static_cast<int>(seconds * 1000) + 120000, &loop, &QEventLoop::quit);
  window.update();
  loop.exec();
  QObject::disconnect(connection);
  FrameRun run;
  run.frames = frames > warmup ? frames - warmup : 0;
  run.seconds = clock.isValid() ? clock.nsecsElapsed() / 1e9 : 0;
  return run;
}

}  // namespace Orvanta::Engine::Quick::Bench
