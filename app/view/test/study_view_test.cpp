// orvanta-view against the demo service, as a user runs it: sign in, list, open a study
// from the service and then from the cache, in a real window; and a run killed while it
// writes the cache.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <filesystem>
#include <map>

#include "app/view/test/view_test_support.h"
#include "engine/quick/test/quick_fixture.h"

namespace Orvanta::App::View {
namespace {

namespace fs = std::filesystem;

using Testing::ViewRun;

class StudyViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVANTA_REQUIRE_DISPLAY();
    dir_ = Testing::FreshTempDir("orvanta-view-study");
    QString log;
    ASSERT_TRUE(server_.Start(ORVANTA_SERVER_PATH, dir_ / "server", &log)) << log.toStdString();
    host_ = server_.Host();
    ca_ = server_.CaFile();
  }
  void TearDown() override {
    server_.Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  QStringList Args(const QStringList& more) const {
    return QStringList{"--account", "13800000001",
                       "--host",    host_,
                       "--ca-file", ca_,
                       "--data",    QString::fromStdString((dir_ / "app").string())} +
           more;
  }
  void Prepare(QProcess& p) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVANTA_PASSWORD", "demo1234");
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
  }
  ViewRun View(const QStringList& more) const {
    QProcess p;
    Prepare(p);
    p.start(ORVANTA_VIEW_PATH, Args(more));
    return Testing::FinishRun(p);
  }
  // GUID of the listed study named `name`.
  QString StudyNamed(const QString& name) const {
    const ViewRun list = View({"--list"});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    const QString guid = Testing::StudyGuidNamed(list.out, name);
    if (guid.isEmpty())
      ADD_FAILURE() << "no study " << name.toStdString() << " in\n" << list.out.toStdString();
    return guid;
  }
  QString Shot(const char* name) const { return QString::fromStdString((dir_ / name).string()); }

  fs::path dir_;
  Testing::DemoServiceProcess server_;
  QString host_, ca_;
};

QRegularExpressionMatch Built(const ViewRun& r) {
  return QRegularExpression(
             "built (\\d+) objects, (\\d+) triangles from the (service|cache) in "
             "(\\d+) ms")
      .match(r.out);
}

TEST_F(StudyViewTest, ListsThenOpensFromTheServiceThenFromTheCache) {
  const QString guid = StudyNamed(QString::fromUtf8("肝脏肿瘤三维重建"));
  ASSERT_FALSE(guid.isEmpty());
  const ViewRun first = View({"--study", guid, "--screenshot", Shot("first.png")});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  const auto built = Built(first);
  ASSERT_TRUE(built.hasMatch()) << first.out.toStdString();
  // Ten files: the face is not built and the needle file holds two needles.
  EXPECT_EQ(built.captured(1), "10");
  EXPECT_EQ(built.captured(3), "service");
  EXPECT_TRUE(first.err.contains("100.00%")) << first.err.toStdString();
  EXPECT_TRUE(first.err.contains("10/10 files")) << first.err.toStdString();

  const QImage image(Shot("first.png"));
  ASSERT_FALSE(image.isNull());
  const QRgb background = image.pixel(0, 0);
  const auto [minX, maxX, minY, maxY] = Testing::DrawnBoxOf(image, background);
  ASSERT_GE(maxX, 0) << "nothing drawn";
  // The whole model in view, around the centre.
  EXPECT_GT(minX, 0);
  EXPECT_LT(maxX, image.width() - 1);
  EXPECT_GT(minY, 0);
  EXPECT_LT(maxY, image.height() - 1);
  EXPECT_NEAR((minX + maxX) / 2.0, image.width() / 2.0, image.width() / 8.0);
  EXPECT_NEAR((minY + maxY) / 2.0, image.height() / 2.0, image.height() / 8.0);

  const ViewRun second = View({"--study", guid, "--screenshot", Shot("second.png")});
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  const auto again = Built(second);
  ASSERT_TRUE(again.hasMatch()) << second.out.toStdString();
  EXPECT_EQ(again.captured(3), "cache");
  EXPECT_EQ(again.captured(2), built.captured(2));

  const ViewRun unknown = View({"--study", "0123456789abcdef0123456789abcdef"});
  EXPECT_EQ(unknown.exitCode, 1);
  const QStringList lines = unknown.err.trimmed().split('\n').filter("orvanta-view:");
  ASSERT_EQ(lines.size(), 1) << unknown.err.toStdString();
  EXPECT_TRUE(lines[0].contains("could not be fetched")) << unknown.err.toStdString();
}

TEST_F(StudyViewTest, KilledWhileWritingTheCacheDownloadsAgainWhole) {
  const QString guid = StudyNamed(QString::fromUtf8("肝脏肿瘤三维重建"));
  ASSERT_FALSE(guid.isEmpty());
  const fs::path study = dir_ / "app" / guid.toStdString();
  // A run that is stopped hard as soon as its cache directory appears, while the files
  // are being written; tried a few times until one is caught half way.
  bool caughtHalfWay = false;
  for (int attempt = 0; attempt < 10 && !caughtHalfWay; ++attempt) {
    std::error_code ec;
    fs::remove_all(study, ec);
    QProcess p;
    Prepare(p);
    p.start(ORVANTA_VIEW_PATH, Args({"--study", guid, "--screenshot", Shot("killed.png")}));
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!fs::exists(study) && p.state() == QProcess::Running && clock.elapsed() < 60000) {
    }
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    p.waitForFinished();
    int whole = 0, partial = 0;
    if (fs::exists(study))
      for (const auto& entry : fs::directory_iterator(study))
        (entry.path().filename().string().ends_with(".part") ? partial : whole)++;
    caughtHalfWay = fs::exists(study) && (whole < 10 || partial > 0);
  }
  ASSERT_TRUE(caughtHalfWay) << "no run was caught while it wrote the cache";

  const ViewRun restarted = View({"--study", guid, "--screenshot", Shot("restarted.png")});
  ASSERT_EQ(restarted.exitCode, 0) << restarted.err.toStdString();
  const auto built = Built(restarted);
  ASSERT_TRUE(built.hasMatch()) << restarted.out.toStdString();
  EXPECT_EQ(built.captured(3), "service");
  EXPECT_EQ(built.captured(1), "10");
  // What the restart cached is whole: read back, it builds the same model.
  const ViewRun cached = View({"--study", guid, "--screenshot", Shot("cached.png")});
  const auto fromCache = Built(cached);
  ASSERT_TRUE(fromCache.hasMatch()) << cached.out.toStdString() << cached.err.toStdString();
  EXPECT_EQ(fromCache.captured(3), "cache");
  EXPECT_EQ(fromCache.captured(2), built.captured(2));
}

}  // namespace
}  // namespace Orvanta::App::View

namespace Orvanta::App::View {
namespace {

// The picture between the save button and the tool bar.
struct ModelArea {
  int top, bottom;
  explicit ModelArea(const QImage& image)
      : top(image.height() / 10), bottom(image.height() * 17 / 20) {}
};

TEST_F(StudyViewTest, ToolsModeOffersTheBarAndTheToolsCutTheModel) {
  const QString guid = StudyNamed(QString::fromUtf8("肝脏肿瘤三维重建"));
  ASSERT_FALSE(guid.isEmpty());
  auto shot = [&](const QStringList& more, const char* name) {
    const ViewRun r =
        View(QStringList{"--study", guid, "--tools", "--screenshot", Shot(name)} + more);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("measurements loaded: 0")) << r.out.toStdString();
    return QImage(Shot(name)).convertToFormat(QImage::Format_RGB32);
  };
  const QImage none = shot({}, "tools-none.png");
  const QImage box = shot({"--tool", "2"}, "tools-box.png");
  const QImage plane = shot({"--tool", "3"}, "tools-plane.png");
  ASSERT_FALSE(none.isNull() || box.isNull() || plane.isNull());
  const ModelArea area(none);
  const QRgb background = none.pixel(0, none.height() / 2);
  // The model's box on screen without tools.
  int minY = area.bottom, maxY = area.top;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = 0; x < none.width(); ++x)
      if (none.pixel(x, y) != background) {
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_LT(minY, maxY);
  auto count = [&](const QImage& image, int y0, int y1, auto&& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < image.width(); ++x) n += test(image.pixel(x, y));
    return n;
  };
  auto white = [](QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235; };
  auto drawn = [background](QRgb c) { return c != background; };
  // The clip box draws its white outline around the model.
  EXPECT_GT(count(box, area.top, area.bottom, white),
            count(none, area.top, area.bottom, white) + 200);
  // The plane through the centre takes the upper half of the model away.
  const int upper = (minY + maxY) / 2 - (maxY - minY) / 8;
  EXPECT_LT(count(plane, minY, upper, drawn), count(none, minY, upper, drawn) * 0.6);
  // The bar: four labels under the model, the selected one in the theme's teal.
  auto teal = [](QRgb c) { return qGreen(c) > 150 && qBlue(c) > 140 && qRed(c) < 140; };
  EXPECT_GT(count(box, area.bottom, box.height(), teal), 20);
}

}  // namespace
}  // namespace Orvanta::App::View
