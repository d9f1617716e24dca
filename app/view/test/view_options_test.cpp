/*
 * Feeds command lines to ParseViewOptions in memory, with no window or service, and checks the
 * outcome through the error text: empty means accepted, anything else refused. Accepted lines also
 * have their parsed options compared; refused ones sit in a table that one loop runs through.
 */
#include "app/view/view_options.h"

#include <gtest/gtest.h>

namespace Orvanta::App::View {
namespace {

ParsedOptions Parse(std::vector<std::string> args) {
  // The program name goes in front, as in argv, so the tests list only what a user types after it.
  args.insert(args.begin(), "orvanta-view");
  return ParseViewOptions(args);
}

TEST(ViewOptionsTest, StudyLines) {
  const auto p = Parse({"--account", "13800000001", "--host", "https://h:1/", "--ca-file", "ca.pem",
                        "--study", "G1", "--screenshot", "a.png", "--size", "800x600"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.StudyMode());
  EXPECT_EQ(p.options.study, "G1");
  EXPECT_EQ(p.options.width, 800);
  EXPECT_EQ(p.options.height, 600);
  // Neither --host nor --ca-file is required with an account.
  EXPECT_EQ(Parse({"--account", "a", "--list"}).error, "");

  const auto cut =
      Parse({"x.ply", "--clip-plane", "0,0,-2,0.5", "--clip-plane", "1,0,0,0", "--alpha", "0.4"});
  ASSERT_EQ(cut.error, "");
  ASSERT_EQ(cut.options.clipPlanes.size(), 2u);
  // The normal is kept as typed, not scaled to unit length: -2 stays -2.
  EXPECT_EQ(cut.options.clipPlanes[0][2], -2);
  EXPECT_EQ(cut.options.clipPlanes[0][3], 0.5f);
  EXPECT_EQ(cut.options.alpha, 0.4f);
  // One number sets all six insets, and giving an inset turns the clip box on without --clip-box.
  // A box and one plane may be combined.
  const auto box = Parse({"x.ply", "--clip-box-inset", "0.2", "--clip-plane", "1,0,0,0"});
  ASSERT_EQ(box.error, "");
  EXPECT_TRUE(box.options.clipBox);
  EXPECT_EQ(box.options.clipBoxInset, (std::array<float, 6>{.2f, .2f, .2f, .2f, .2f, .2f}));
  const auto faces = Parse({"x.ply", "--clip-box-inset", "0,0.1,0,0,0,0.45"});
  ASSERT_EQ(faces.error, "");
  EXPECT_EQ(faces.options.clipBoxInset, (std::array<float, 6>{0, .1f, 0, 0, 0, .45f}));
  EXPECT_TRUE(Parse({"x.ply", "--clip-box"}).options.clipBox);
  const auto panels = Parse({"--account", "a", "--study", "G1", "--panels"});
  ASSERT_EQ(panels.error, "");
  EXPECT_TRUE(panels.options.panels);
  const auto tools = Parse({"--account", "a", "--study", "G1", "--tools", "--tool", "3"});
  ASSERT_EQ(tools.error, "");
  EXPECT_TRUE(tools.options.tools);
  EXPECT_EQ(tools.options.tool, 3);
}

TEST(ViewOptionsTest, RefusedLines) {
  // Several rows sit just past an accepted line: inset 0.5 against 0.45 above, tool 4 against 3,
  // two planes with a box against one.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--account", "a"},
      {"--account", "a", "--list", "--study", "G"},
      {"--account", "a", "--list", "x.ply"},
      {"--study", "G"},
      {"--account", "a", "--list", "--password", "secret"},
      {"x.ply", "--size", "0x10"},
      {"x.ply", "--bogus"},
      {"--account"},
      {"x.ply", "--clip-plane", "0,0,0,1"},
      {"x.ply", "--clip-plane", "1,0,0"},
      {"x.ply", "--clip-plane", "1,0,0,1,5"},
      {"x.ply", "--alpha", "1.5"},
      {"x.ply", "--alpha", "nan"},
      {"--account", "a", "--list", "--panels"},
      {"x.ply", "--panels"},
      {"--account", "a", "--list", "--tools"},
      {"--account", "a", "--study", "G", "--tool", "1"},
      {"--account", "a", "--study", "G", "--tools", "--tool", "4"},
      {"--account", "a", "--study", "G", "--tools", "--tool", "x"},
      {"x.ply", "--tools"},
      {"x.ply", "--clip-box-inset", "0.5"},
      {"x.ply", "--clip-box-inset", "0.1,0.1"},
      {"x.ply", "--clip-box-inset", "0,0,0,0,0,-0.1"},
      {"x.ply", "--clip-box", "--clip-plane", "1,0,0,0", "--clip-plane", "0,1,0,0"},
  };
  for (const auto& args : bad) {
    const auto p = Parse(args);
    // The first row has no arguments, so args[0] must not be read for it.
    EXPECT_NE(p.error, "") << (args.empty() ? "" : args[0]);
    // A password given as an argument is refused, and the message must not repeat its value.
    EXPECT_EQ(p.error.find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace Orvanta::App::View
