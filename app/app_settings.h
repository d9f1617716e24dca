#pragma once
// The app's settings: the service address and the CA certificate that the HTTP client
// trusts besides the system's. Both default to the embedded service on loopback (its
// default address and the CA it creates in its default data directory); the
// environment and then the command line override them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Orvanta::App {

struct AppSettings {
  std::string host;    // absolute http(s) address ending with "/"
  std::string caFile;  // PEM file; may not exist (then only the system CAs count)
  bool debugLog = false;
  // Demonstration without a display: a PNG of the window in this directory whenever
  // the start-up component shows another page, and the app ends after quitAfter s.
  std::string screenshotDir;
  int quitAfter = 0;
};

// The embedded service's data directory as scripts/run.sh starts it.
std::string DefaultServiceDataDirectory(const std::optional<std::string>& xdgDataHome,
                                        const std::optional<std::string>& home);

struct ParsedSettings {
  AppSettings settings;
  std::string error;  // not empty: the command line is wrong; show it with the usage
  bool help = false;
};

// Command line (after the toolkit took its own options): --host URL, --ca-file PATH,
// --debug, --screenshot-dir DIR, --quit-after SECONDS; environment: ORVANTA_HOST, ORVANTA_CA_FILE,
// ORVANTA_DEBUG=1. `env` answers for one variable. A host without the trailing "/" gets it.
ParsedSettings ParseSettings(const std::vector<std::string>& args,
                             const std::function<std::optional<std::string>(const char*)>& env);

const char* Usage();

}  // namespace Orvanta::App
