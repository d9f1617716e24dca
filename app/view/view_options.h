#pragma once
// The command line of orvanta-view.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Orvanta::App::View {

struct ViewOptions {
  std::vector<std::string> files;
  bool demo = false;
  std::optional<std::string> screenshot;
  int width = 390, height = 844;
  // Study mode: sign in to the service and list or open studies.
  std::optional<std::string> host, caFile, account, study, dataDir;
  bool list = false;
  // Cuts and looks: planes (nx, ny, nz, w) removing n·x − w > 0 in the fitted model's
  // frame, at most seven; one opacity for every tissue.
  std::vector<std::array<float, 4>> clipPlanes;
  std::optional<float> alpha;
  // The clip box tool's default box over the tissues, its faces (top, bottom, left,
  // right, front, back) moved in by these fractions of the box's edge (0 cuts nothing).
  bool clipBox = false;
  std::array<float, 6> clipBoxInset{};
  bool panels = false;  // with --study: the model page's panels over it
  // Tools mode (with --study): the model tools and their tool bar; `tool` starts with
  // that tool (0..3) on.
  bool tools = false;
  std::optional<int> tool;
  bool StudyMode() const { return account.has_value(); }
};

struct ParsedOptions {
  ViewOptions options;
  std::string error;  // empty when the line is usable
  bool help = false;  // --help: print the usage, nothing else is read
};

// args[0] is the program. A password is never an argument: it comes from the
// environment (ORVANTA_PASSWORD) or a prompt.
ParsedOptions ParseViewOptions(const std::vector<std::string>& args);

extern const char* const kViewUsage;

}  // namespace Orvanta::App::View
