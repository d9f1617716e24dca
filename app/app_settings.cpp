/*
 * Turns the environment and the command line into one settings value. ParseSettings fills in
 * defaults, lets environment variables replace them and then applies the arguments from left to
 * right, so a later source wins. Problems are returned as text in the result instead of being
 * thrown, and the environment comes in through a callback, so the result depends only on what the
 * caller passes.
 */
#include "app/app_settings.h"

#include <stdexcept>

#include "net/network_link.h"

namespace Orvanta::App {

// A relative XDG_DATA_HOME is skipped as if unset, as is an empty HOME; with neither usable the
// path is relative to the working directory.
std::string DefaultServiceDataDirectory(const std::optional<std::string>& xdgDataHome,
                                        const std::optional<std::string>& home) {
  std::string base;
  if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') {
    base = *xdgDataHome;
  } else if (home && !home->empty()) {
    base = *home + "/.local/share";
  } else {
    base = ".";
  }
  return base + "/orvanta-demo-server";
}

const char* Usage() {
  return "usage: orvanta [--host URL] [--ca-file PATH] [--debug]\n"
         "  --host URL      the study service (default https://127.0.0.1:8443/, or ORVANTA_HOST)\n"
         "  --ca-file PATH  CA certificate of the service, trusted besides the system CAs\n"
         "                  (default: the embedded service's, or ORVANTA_CA_FILE)\n"
         "  --debug         diagnostic log on stderr (or ORVANTA_DEBUG=1)\n"
         "  --screenshot-dir DIR  save a PNG of the window for every page the app starts with\n"
         "  --quit-after SECONDS  end the app after this time\n";
}

ParsedSettings ParseSettings(const std::vector<std::string>& args,
                             const std::function<std::optional<std::string>(const char*)>& env) {
  ParsedSettings out;
  AppSettings& s = out.settings;
  s.host = std::string(Define::NetworkLink::DefaultHost);
  s.caFile = DefaultServiceDataDirectory(env("XDG_DATA_HOME"), env("HOME")) + "/tls/ca.pem";
  // An empty variable counts as unset here and keeps the default.
  if (auto v = env("ORVANTA_HOST"); v && !v->empty()) s.host = *v;
  if (auto v = env("ORVANTA_CA_FILE"); v && !v->empty()) s.caFile = *v;
  if (auto v = env("ORVANTA_DEBUG"); v && *v == "1") s.debugLog = true;
  // Starts at 1 because args[0] is the program name.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Advances the loop's own i, so the value is not read again as an option.
    auto value = [&](std::string& target) {
      if (i + 1 >= args.size()) {
        out.error = arg + " needs a value";
        return;
      }
      target = args[++i];
    };
    if (arg == "--host") {
      value(s.host);
    } else if (arg == "--ca-file") {
      value(s.caFile);
    } else if (arg == "--screenshot-dir") {
      value(s.screenshotDir);
    } else if (arg == "--quit-after") {
      std::string text;
      value(text);
      // Without this check a missing value would reach stoi as empty text, and its exception would
      // replace the "needs a value" message.
      if (out.error.empty()) {
        try {
          size_t used = 0;
          s.quitAfter = std::stoi(text, &used);
          // stoi stops at the first character it cannot use: "5s" gives 5 with used 1 against a
          // size of 2, so it is refused.
          if (used != text.size() || s.quitAfter < 0) out.error = "--quit-after needs seconds";
        } catch (const std::exception&) {
          out.error = "--quit-after needs seconds";
        }
      }
    } else if (arg == "--debug") {
      s.debugLog = true;
    } else if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else {
      out.error = "unknown argument " + arg;
    }
    // The first error ends parsing; --help does not, so a later bad argument still sets an error
    // beside it.
    if (!out.error.empty()) return out;
  }
  // Runs after all sources, so a host from any of them gets the slash; an empty host stays empty.
  if (!s.host.empty() && s.host.back() != '/') s.host += '/';
  return out;
}

}  // namespace Orvanta::App
