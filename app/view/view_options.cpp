/*
 * Turns the argument list into a ViewOptions, or into one message saying why it cannot be used.
 * ParseViewOptions first walks the arguments in order, with small helpers that accept a number
 * only when the whole text is consumed, and stops at the first error. Only a line that got through
 * this is then checked for options that exclude or need each other. The usage text stands beside
 * it and repeats its limits by hand.
 */
#include "app/view/view_options.h"

#include <charconv>

namespace Orvanta::App::View {

// Nothing ties this text to the parser, so a changed limit or default, such as 7 planes, 0.45,
// tools 0 to 3 or 390x844, has to be changed here as well.
const char* const kViewUsage =
    "usage: orvanta-view FILE... [--demo] [--screenshot OUT.png] [--size WxH]\n"
    "       orvanta-view --account PHONE [--host URL] [--ca-file CA] [--data DIR]\n"
    "                    (--list | --study GUID [--panels | --tools [--tool N]]\n"
    "                    [--screenshot OUT.png] [--size WxH])\n"
    "       orvanta-view --help\n"
    "  FILE          a .ply or .stl model file (any other extension is read as STL); a\n"
    "                file that is not a patient study opens in a three-quarter view\n"
    "  --demo        add a torus and a sphere\n"
    "  --screenshot  render one frame into OUT.png and exit\n"
    "  --size        window size in pixels (default 390x844)\n"
    "  --account     sign in to the study service as this account; the password comes from\n"
    "                ORVANTA_PASSWORD or a prompt\n"
    "  --host        the service (default https://127.0.0.1:8443/, or ORVANTA_HOST)\n"
    "  --ca-file     CA certificate the service's certificate is checked against\n"
    "                (or ORVANTA_CA_FILE)\n"
    "  --data        the model cache's data directory (default: the app's)\n"
    "  --list        print the account's studies: GUID, name, type, file count\n"
    "  --study       open the study with this GUID\n"
    "  --clip-plane  NX,NY,NZ,W: cut away where NX*x+NY*y+NZ*z-W > 0 in the fitted model's\n"
    "                frame (metres; repeatable, up to 7)\n"
    "  --alpha       the opacity of every tissue, 0 to 1\n"
    "  --clip-box    the clip box tool's default box around the tissues (with its faces)\n"
    "  --clip-box-inset F | T,B,L,R,F,K  the same box with every face (or each face: top,\n"
    "                bottom, left, right, front, back) moved in by that fraction of its\n"
    "                edge, 0 to 0.45; leaves room for one --clip-plane\n"
    "  --panels      with --study: the tissue list, palette, lesion strip and background\n"
    "                chooser over the model (the screenshot shows the tissue list)\n"
    "  --tools       with the tool bar: layer display, measurement, clip box, clip plane;\n"
    "                a save button uploads the measurements\n"
    "  --tool        start with tool N (0..3 in that order) switched on\n";

namespace {
// Reads exactly `count` numbers separated by commas. "0,0,1,0.5" passes for four; "1,2" fails when
// no second comma is found; "1,2,3,4,5" fails because the last part is "4,5" and reading stops at
// its comma. Spaces and empty parts fail too. On failure `out` may be partly filled.
bool ParseFloats(const std::string& text, float* out, size_t count) {
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    // The last number takes the rest of the text, so surplus input ends up in it and is refused
    // below.
    const size_t end = i + 1 < count ? text.find(',', start) : text.size();
    if (end == std::string::npos) return false;
    const std::string_view part(text.data() + start, end - start);
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), out[i]);
    if (ec != std::errc() || ptr != part.data() + part.size()) return false;
    start = end + 1;
  }
  return true;
}

// "390x844" splits at index 3 into 390 and 844. "390x" fails on the empty half, and "800x600x2"
// because "600x2" is not wholly a number. The width may already be written when the height fails,
// so the result counts only on true.
bool ParseSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto number = [](std::string_view s, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Zero, negative and overflowing numbers are refused along with trailing characters.
    return ec == std::errc() && end == s.data() + s.size() && out > 0;
  };
  return number(std::string_view(text).substr(0, x), w) &&
         number(std::string_view(text).substr(x + 1), h);
}
// Accepts 0, unlike the size parser; the upper limit is left to the caller.
bool ParseIndex(const std::string& text, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}
}  // namespace

ParsedOptions ParseViewOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  ViewOptions& o = p.options;
  // Advances the caller's index past the value, so the loop does not read it as an option. The
  // next argument is taken as it stands, which lets a value start with a minus, as in "-1,0,0,0".
  // At the end of the line it sets the error and leaves `into` empty.
  auto value = [&](size_t& i, std::optional<std::string>& into) {
    if (i + 1 >= args.size()) {
      p.error = args[i] + " needs a value";
      return;
    }
    into = args[++i];
  };
  for (size_t i = 1; i < args.size() && p.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      // Returns before the combination checks, so that --help alone is not answered with "nothing
      // to show".
      p.help = true;
      return p;
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--tools") {
      o.tools = true;
    } else if (a == "--tool") {
      std::optional<std::string> n;
      value(i, n);
      int index = -1;
      // An empty `n` means value() has already set the error, which this test leaves alone. "3"
      // passes; "4" parses but is over the limit.
      if (n && (!ParseIndex(*n, index) || index > 3)) p.error = "bad --tool " + *n;
      o.tool = index;
    } else if (a == "--list") {
      o.list = true;
    } else if (a == "--panels") {
      o.panels = true;
    } else if (a == "--screenshot") {
      value(i, o.screenshot);
    } else if (a == "--host") {
      value(i, o.host);
    } else if (a == "--ca-file") {
      value(i, o.caFile);
    } else if (a == "--account") {
      value(i, o.account);
    } else if (a == "--study") {
      value(i, o.study);
    } else if (a == "--data") {
      value(i, o.dataDir);
    } else if (a == "--size") {
      std::optional<std::string> size;
      value(i, size);
      if (size && !ParseSize(*size, o.width, o.height)) p.error = "bad --size " + *size;
    } else if (a == "--clip-plane") {
      std::optional<std::string> text;
      value(i, text);
      std::array<float, 4> plane{};
      // A zero normal has no direction, and ApplyLooks divides W by its length. Other lengths are
      // fine: 0,0,2,1 is stored as given and becomes the normal (0,0,1) with W 0.5 there.
      if (text && (!ParseFloats(*text, plane.data(), 4) ||
                   plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2] == 0))
        p.error = "bad --clip-plane " + *text + " (NX,NY,NZ,W with a normal that is not zero)";
      else if (text)
        o.clipPlanes.push_back(plane);
      // One plane per shader slot; the eighth is the first to be refused.
      if (o.clipPlanes.size() > 7) p.error = "at most 7 clip planes";
    } else if (a == "--alpha") {
      std::optional<std::string> text;
      value(i, text);
      float alpha = 0;
      // Written as a negated range so that NaN, which from_chars reads from "nan", is refused as
      // well.
      if (text && (!ParseFloats(*text, &alpha, 1) || !(alpha >= 0 && alpha <= 1)))
        p.error = "bad --alpha " + *text + " (0 to 1)";
      else if (text)
        o.alpha = alpha;
    } else if (a == "--clip-box") {
      o.clipBox = true;
    } else if (a == "--clip-box-inset") {
      std::optional<std::string> text;
      value(i, text);
      std::array<float, 6> inset{};
      // Without a comma the single number stands for all six faces; with one, exactly six are
      // required.
      const bool one = text && text->find(',') == std::string::npos;
      bool ok = text && ParseFloats(*text, inset.data(), one ? 1 : 6);
      if (one) inset.fill(inset[0]);
      // At the limit of 0.45 two opposite faces still leave 1 - 0.9 = 0.1 of the edge between
      // them, so they cannot meet or cross.
      for (float f : inset) ok = ok && f >= 0 && f <= 0.45f;
      if (text && !ok)
        p.error = "bad --clip-box-inset " + *text + " (F or T,B,L,R,F,K, each 0 to 0.45)";
      else if (text) {
        // The inset switches the box on by itself; --clip-box need not be given too.
        o.clipBox = true;
        o.clipBoxInset = inset;
      }
    } else if (a == "--password") {
      // Must stay ahead of the general "--" test, which would report it as merely unknown.
      p.error =
          "a password is never given on the command line (ps shows it): set "
          "ORVANTA_PASSWORD or answer the prompt";
    } else if (a.rfind("--", 0) == 0) {
      p.error = "unknown option " + a;
    } else {
      // Whatever does not start with two dashes is a file, even a name with a single leading dash.
      o.files.push_back(a);
    }
  }
  // Keeps the first message; the checks below could otherwise replace it.
  if (!p.error.empty()) return p;
  // The box takes six of the shader's seven plane slots.
  if (o.clipBox && o.clipPlanes.size() > 1) {
    p.error = "--clip-box leaves room for one --clip-plane";
    return p;
  }
  if (o.StudyMode()) {
    // The first rule that applies gives the message. --list and --study must differ: both or
    // neither is an error. The checks on --study come before the one on --tools, so --list with
    // --tool is told about the missing study first.
    if (!o.files.empty() || o.demo)
      p.error = "files and --demo do not go with --account";
    else if (o.list == o.study.has_value())
      p.error = "give one of --list and --study";
    else if (o.panels && !o.study)
      p.error = "--panels needs --study";
    else if ((o.tools || o.tool) && !o.study)
      p.error = "--tools goes with --study";
    else if (o.tool && !o.tools)
      p.error = "--tool needs --tools";
    else if (o.panels && o.tools)
      p.error = "--panels and --tools do not go together";
  } else if (o.list || o.study || o.host || o.caFile || o.dataDir || o.panels || o.tools ||
             o.tool) {
    // These options have no meaning without an account. The cuts, --alpha, --size and --screenshot
    // are not listed, as they are accepted for files too.
    p.error = "--list, --study, --panels, --tools, --host, --ca-file and --data need --account";
  } else if (o.files.empty() && !o.demo) {
    p.error = "nothing to show";
  }
  return p;
}

}  // namespace Orvanta::App::View
