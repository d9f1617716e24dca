#pragma once
// What the tests of orvanta-view share: a run of the program to its end, the demo service
// as its own process on a free port (its address and CA read from its log), a study
// picked by name from a --list, and the box a screenshot's drawing takes.
#include <unistd.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

namespace Orvanta::App::View::Testing {

struct ViewRun {
  int exitCode = -1;  // -1: crashed or still running after two minutes (then killed)
  QString out, err;
};

// Waits for a started process and collects what it wrote.
inline ViewRun FinishRun(QProcess& process) {
  ViewRun r;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return r;
  }
  r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.out = QString::fromUtf8(process.readAllStandardOutput());
  r.err = QString::fromUtf8(process.readAllStandardError());
  return r;
}

// A directory of its own below the temporary one, named after `prefix`.
inline std::filesystem::path FreshTempDir(const std::string& prefix) {
  std::random_device random;
  const auto dir = std::filesystem::temp_directory_path() /
                   (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The demo service (small, coarse) of the program `server`, with its data in `dataDir`,
// on a free loopback port.
class DemoServiceProcess {
 public:
  ~DemoServiceProcess() { Stop(); }

  // False, with the log in `log`, when it did not come up within 90 s.
  bool Start(const QString& server, const std::filesystem::path& dataDir, QString* log = nullptr) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(server, {"--demo", "--demo-small", "--demo-coarse", "--data",
                            QString::fromStdString(dataDir.string()), "--listen", "127.0.0.1:0"});
    QString text;
    QElapsedTimer clock;
    clock.start();
    while (!text.contains("demo account: phone 13800000002") && clock.elapsed() < 90000) {
      process_.waitForReadyRead(200);
      text += QString::fromUtf8(process_.readAll());
    }
    const auto url = QRegularExpression("listening on (https://127\\.0\\.0\\.1:\\d+/)").match(text);
    const auto ca = QRegularExpression("CA certificate: (\\S+)").match(text);
    if (log) *log = text;
    if (!url.hasMatch() || !ca.hasMatch()) return false;
    host_ = url.captured(1);
    ca_ = ca.captured(1);
    return true;
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(10000);
  }
  const QString& Host() const { return host_; }
  const QString& CaFile() const { return ca_; }

 private:
  QProcess process_;
  QString host_, ca_;
};

// The GUID of the study named `name` in the output of --list ("GUID\tname\t...\t..."),
// else empty.
inline QString StudyGuidNamed(const QString& listing, const QString& name) {
  for (const QString& line : listing.split('\n')) {
    const QStringList cells = line.split('\t');
    if (cells.size() == 4 && cells[1] == name) return cells[0];
  }
  return {};
}

// The smallest box around every pixel that differs from `background`; maxX and maxY are
// -1 when nothing is drawn.
struct DrawnBox {
  int minX, maxX, minY, maxY;
};
inline DrawnBox DrawnBoxOf(const QImage& image, QRgb background) {
  DrawnBox b{image.width(), -1, image.height(), -1};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) {
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
      }
  return b;
}

}  // namespace Orvanta::App::View::Testing
