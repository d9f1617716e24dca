/*
 * Runs the import command line tool as a child process and checks what a user sees: exit code,
 * standard output and standard error. RunTool starts the tool through the shell and hands back
 * both streams as lines, which the tests compare with the report expected for good and bad fixture
 * files. A bad file must give one error line and exit code 1 without stopping the files named
 * after it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "import/test/import_fixture.h"

namespace {

// exitCode stays -1 when the tool did not exit by itself, for example when a signal ended it.
struct ToolRun {
  int exitCode = -1;
  std::vector<std::string> out, err;
};

// A final newline adds no empty line: a and b, each ended by a newline, give two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ToolRun RunTool(const std::string& args) {
  // The process id keeps test processes running at the same time from sharing the file.
  const auto errPath =
      std::filesystem::temp_directory_path() / ("orvanta-import-err-" + std::to_string(::getpid()));
  const std::string command =
      std::string(ORVANTA_IMPORT_TOOL) + " " + args + " 2>" + errPath.string();
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char chunk[4096];
  // Standard output is drained to its end before pclose, so the tool cannot block on a full pipe.
  for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;) out.append(chunk, n);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Lines(out);
  // pclose has waited for the tool, so its error output is complete here.
  std::ifstream err(errPath);
  run.err = Lines(std::string(std::istreambuf_iterator<char>(err), {}));
  std::filesystem::remove(errPath);
  return run;
}

std::string Fixture(const char* name) {
  return Orvanta::Common::Testing::FixturePath(name).string();
}

TEST(ImportTool, ReportsGoodFilesAndFailsOnABadOne) {
  const std::string good = Fixture("tumor_ascii.ply"), stl = Fixture("two_triangles.stl"),
                    bad = Fixture("bad_face_index.ply");
  const ToolRun run = RunTool(good + " " + bad + " " + stl);
  EXPECT_EQ(run.exitCode, 1);
  // Eleven lines for the PLY file, indices 0 to 10, and ten for the STL file from index 11.
  ASSERT_EQ(run.out.size(), 21u);
  const std::vector<std::string> expected = {
      good,
      "  format: PLY ascii",
      "  elements: vertex 4, face 4, g_type 1, g_volume 1, g_color 1, g_tissue_type 1",
      "  object: Tumor",
      "  tissue type: 7",
      "  volume: 12.5",
      "  colour: 1 0 0 0.5019608",
      "  vertices: 4",
      "  triangles: 4",
      "  bounds (m): (-0.010000001, -0.030000001, -0.020000001) to (0.010000001, 0.030000001, "
      "0.020000001)",
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.out[i], expected[i]) << i;
  // The time differs between runs, so just the text around it is checked.
  EXPECT_TRUE(run.out[10].starts_with("  time: ") && run.out[10].ends_with(" ms")) << run.out[10];
  EXPECT_EQ(run.out[11], stl) << "the file after the bad one is still reported";
  EXPECT_EQ(run.out[12], "  format: STL ascii");
  EXPECT_EQ(run.out[18], "  triangles: 2");
  ASSERT_EQ(run.err.size(), 1u);
  EXPECT_EQ(run.err[0], "orvanta-import: " + bad +
                            ": ply face index 7 is outside the vertex range 0..3 (exclusive)");

  const ToolRun clean = RunTool(stl);
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_TRUE(clean.err.empty());
}

TEST(ImportTool, JsonOutput) {
  const std::string good = Fixture("tumor_ascii.ply"), bad = Fixture("missing.ply");
  const ToolRun run = RunTool("--json " + good + " " + bad);
  EXPECT_EQ(run.exitCode, 1);
  std::string text;
  for (const std::string& line : run.out) text += line + "\n";
  const auto json = nlohmann::json::parse(text);
  // The failed file has an entry too, in the order of the arguments.
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["format"], "PLY");
  EXPECT_EQ(json[0]["encoding"], "ascii");
  EXPECT_TRUE(json[0]["endianness"].is_null());
  EXPECT_EQ(json[0]["elements"][1]["name"], "face");
  EXPECT_EQ(json[0]["elements"][1]["rows"], 4);
  EXPECT_EQ(json[0]["objectType"], "Tumor");
  EXPECT_EQ(json[0]["tissueType"], 7);
  EXPECT_EQ(json[0]["volume"], 12.5);
  EXPECT_EQ(json[0]["vertices"], 4);
  EXPECT_EQ(json[0]["triangles"], 4);
  EXPECT_NEAR(json[0]["bounds"]["max"][1].get<double>(), 0.03, 1e-6);
  EXPECT_EQ(json[1]["file"], bad);
  EXPECT_TRUE(json[1].contains("error"));
  ASSERT_EQ(run.err.size(), 1u);
  EXPECT_TRUE(run.err[0].starts_with("orvanta-import: " + bad + ": ")) << run.err[0];
}

}  // namespace
