// orvanta-view as a user runs it: files in, one screenshot out.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/view/test/view_test_support.h"
#include "engine/quick/test/quick_fixture.h"

namespace Orvanta::Engine::Quick::Testing {
namespace {

namespace fs = std::filesystem;

using ::Orvanta::App::View::Testing::DrawnBoxOf;
using ::Orvanta::App::View::Testing::ViewRun;

ViewRun RunView(const QStringList& args) {
  QProcess process;
  process.start(ORVANTA_VIEW_PATH, args);
  return ::Orvanta::App::View::Testing::FinishRun(process);
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORVANTA_REQUIRE_DISPLAY();
    App();
    dir_ = fs::temp_directory_path() / ("orvanta-view-e2e-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  QString Path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
  fs::path dir_;
};

// An ASCII STL cube of 100 mm whose corner sits far from the origin.
void WriteCube(const fs::path& path) {
  const float lo[3] = {400, -300, 900}, hi[3] = {500, -200, 1000};
  auto corner = [&](int i) {
    return std::to_string(i & 1 ? hi[0] : lo[0]) + " " + std::to_string(i & 2 ? hi[1] : lo[1]) +
           " " + std::to_string(i & 4 ? hi[2] : lo[2]);
  };
  const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                            {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  std::ofstream out(path);
  out << "solid cube\n";
  for (const auto& f : faces) {
    out << "facet normal 0 0 0\nouter loop\n";
    for (int k : f) out << "vertex " << corner(k) << "\n";
    out << "endloop\nendfacet\n";
  }
  out << "endsolid cube\n";
}

TEST_F(ViewTest, ScreenshotShowsTheWholeModelCentred) {
  WriteCube(dir_ / "cube.stl");
  const ViewRun r = RunView({Path("cube.stl"), "--screenshot", Path("shot.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QImage image(Path("shot.png"));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 390);  // phone-shaped by default
  EXPECT_EQ(image.height(), 844);
  const QRgb background = image.pixel(0, 0);
  const auto [minX, maxX, minY, maxY] = DrawnBoxOf(image, background);
  ASSERT_GE(maxX, 0) << "nothing drawn";
  // Inside the window, not touching its edges, centred, and not a speck.
  EXPECT_GT(minX, 0);
  EXPECT_LT(maxX, image.width() - 1);
  EXPECT_GT(minY, 0);
  EXPECT_LT(maxY, image.height() - 1);
  EXPECT_NEAR((minX + maxX) / 2.0, image.width() / 2.0, 3);
  // The file is no study, so the cube is turned to a three-quarter view from above: in
  // perspective its nearer top looks larger than its bottom.
  EXPECT_NEAR((minY + maxY) / 2.0, image.height() / 2.0, image.height() * 0.03);
  EXPECT_GT(maxX - minX, image.width() / 3);
}

// A model file that is no study opens turned: a plate lying in any plane of the file's
// axes would be a line seen straight from the front or the side.
TEST_F(ViewTest, AFlatModelFileIsNotSeenEdgeOn) {
  // The plate's corners with one coordinate 0, in mm.
  const struct {
    const char* name;
    const char* corners[4];
  } plates[] = {
      {"xy", {"0 0 0", "100 0 0", "100 100 0", "0 100 0"}},
      {"xz", {"0 0 0", "100 0 0", "100 0 100", "0 0 100"}},
      {"yz", {"0 0 0", "0 100 0", "0 100 100", "0 0 100"}},
  };
  for (const auto& plate : plates) {
    SCOPED_TRACE(plate.name);
    const std::string file = std::string("plate-") + plate.name;
    {
      std::ofstream out(dir_ / (file + ".stl"));
      out << "solid plate\n";
      const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (const auto& t : tris) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (int k : t) out << "vertex " << plate.corners[k] << "\n";
        out << "endloop\nendfacet\n";
      }
      out << "endsolid plate\n";
    }
    const QString shot = Path((file + ".png").c_str());
    const ViewRun r = RunView({Path((file + ".stl").c_str()), "--screenshot", shot});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    const QRgb background = image.pixel(0, 0);
    const auto [minX, maxX, minY, maxY] = DrawnBoxOf(image, background);
    ASSERT_GE(maxY, 0) << "nothing drawn";
    EXPECT_GT(maxX - minX, image.width() / 5);
    EXPECT_GT(maxY - minY, image.width() / 5);
  }
}

TEST_F(ViewTest, BadFilesAreReportedAndTheRestIsShown) {
  WriteCube(dir_ / "cube.stl");
  std::ofstream(dir_ / "broken.ply") << "ply\nformat ascii 1.0\nelement vertex 1\n"
                                        "property float x\nproperty float y\nproperty float z\n"
                                        "element face 1\nproperty list uchar int vertex_indices\n"
                                        "end_header\n0 0 0\n3 0 1 7\n";
  std::ofstream(dir_ / "empty.ply") << "ply\nformat ascii 1.0\nend_header\n";
  const ViewRun mixed = RunView(
      {Path("broken.ply"), Path("empty.ply"), Path("cube.stl"), "--screenshot", Path("a.png")});
  EXPECT_EQ(mixed.exitCode, 0);
  EXPECT_TRUE(mixed.err.contains("broken.ply: ")) << mixed.err.toStdString();
  EXPECT_TRUE(mixed.err.contains("empty.ply: no triangles or lines")) << mixed.err.toStdString();
  EXPECT_TRUE(mixed.out.contains("cube.stl: 8 vertices, 12 triangles")) << mixed.out.toStdString();
  EXPECT_TRUE(fs::exists(dir_ / "a.png"));

  const ViewRun none = RunView({Path("missing.stl"), "--screenshot", Path("b.png")});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_TRUE(none.err.contains("nothing to show")) << none.err.toStdString();
  EXPECT_FALSE(fs::exists(dir_ / "b.png"));

  const ViewRun usage = RunView({});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_TRUE(usage.err.contains("usage: orvanta-view")) << usage.err.toStdString();
}

}  // namespace
}  // namespace Orvanta::Engine::Quick::Testing
