// orvanta-server --demo --data DIR --listen 127.0.0.1:PORT [--http]
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/demo/demo_seeder.h"
#include "server/study_server.h"

namespace {

// Written by the signal handler and read by main's wait loop; volatile sig_atomic_t is a type a
// handler may portably write, so the handler sets this flag and leaves the shutdown itself to
// main.
volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
  stopRequested = 1;
}

// Every open connection takes a descriptor: allow as many as the hard limit does (the
// service's own connection cap follows the soft limit).
void RaiseDescriptorLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  // An unlimited hard limit becomes 65536, and a larger one is capped there; a hard limit of 4096
  // is taken whole.
  limit.rlim_cur =
      limit.rlim_max == RLIM_INFINITY ? 65536 : std::min<rlim_t>(limit.rlim_max, 65536);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

void Usage() {
  std::fprintf(stderr,
               "usage: orvanta-server [--listen ADDR:PORT] [--data DIR] [--demo] [--http]\n"
               "  --listen ADDR:PORT  address to serve on (default 127.0.0.1:8443; port 0 picks a\n"
               "                      free one)\n"
               "  --data DIR          data directory (default ./orvanta-data)\n"
               "  --database URL      a postgresql:// database instead of the data directory's\n"
               "                      SQLite file\n"
               "  --demo              seed demo accounts and studies on first start\n"
               "  --demo-password PW  password of the demo accounts (default demo1234)\n"
               "  --demo-small        leave out the large performance study\n"
               "  --demo-coarse       rougher demo meshes, seeded in a few seconds (tests)\n"
               "  --http              plain HTTP, for debugging, loopback addresses only\n"
               "  --threads N         threads serving the connections (default: twice the cores,\n"
               "                      at least 4; with --database four times, 8 to 16)\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace Orvanta::Server;
  ServerSettings settings;
  settings.dataDir = "orvanta-data";
  bool demo = false;
  bool threadsGiven = false;
  DemoOptions demoOptions;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Consumes the option's value by advancing the loop's own index, so the loop does not read it
    // again as an option. Call it once per option; with no argument left it ends the process with
    // status 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--listen") {
      const std::string address = value();
      // The last colon separates the port, because an IPv6 host has colons of its own:
      // "[::1]:8443" splits into "[::1]" and "8443", and the brackets are removed below.
      const size_t colon = address.rfind(':');
      if (colon == std::string::npos) {
        Usage();
        return 2;
      }
      std::string host = address.substr(0, colon);
      if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
      settings.host = host;
      try {
        // stoi throws on text without a leading number and on values too large for an int; both
        // end in the usage text.
        settings.port = std::stoi(address.substr(colon + 1));
      } catch (const std::exception&) {
        Usage();
        return 2;
      }
    } else if (arg == "--data") {
      settings.dataDir = value();
    } else if (arg == "--database") {
      settings.database = value();
    } else if (arg == "--demo") {
      demo = true;
    } else if (arg == "--demo-password") {
      demoOptions.password = value();
    } else if (arg == "--demo-small") {
      demoOptions.large = false;
    } else if (arg == "--demo-coarse") {
      demoOptions.coarsen = 3;
    } else if (arg == "--threads") {
      threadsGiven = true;
      try {
        settings.threads = static_cast<size_t>(std::stoul(value()));
      } catch (const std::exception&) {
        // Zero lies outside the accepted range, so text that is not a number is refused by the
        // same check as a bad count. That check's upper bound also catches "-1", which stoul wraps
        // to a huge value.
        settings.threads = 0;
      }
      if (settings.threads < 1 || settings.threads > 256) {
        Usage();
        return 2;
      }
    } else if (arg == "--http") {
      settings.tls = false;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      Usage();
      return 2;
    }
  }

  // Decided after the loop, since --threads and --database may come in either order; an explicit
  // count wins over the database default.
  if (!threadsGiven && !settings.database.empty())
    settings.threads = DefaultNetworkDatabaseThreads();
  // Must come before the server is built, because the service's connection cap follows the soft
  // limit raised here.
  RaiseDescriptorLimit();
  try {
    StudyServer server(settings);
    std::vector<DemoAccount> accounts;
    // Seeding runs before Start, so the demo accounts exist by the time requests are served.
    if (demo) accounts = DemoSeeder(server.Context(), demoOptions).Seed();
    server.Start();
    // Until these handlers are installed, either signal has its default effect and ends the
    // process at once, also during a long seeding.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("orvanta-server listening on %s\n", server.BaseUrl().c_str());
    if (!server.CaCertificate().empty())
      std::printf("CA certificate: %s\n", server.CaCertificate().c_str());
    for (const DemoAccount& a : accounts)
      std::printf("demo account: phone %s (user id %s), password %s\n", a.phone.c_str(),
                  a.id.c_str(), a.password.c_str());
    // Output to a pipe or file is buffered, and the process now sleeps until a signal; without the
    // flush, a script waiting for the address would not see it.
    std::fflush(stdout);
    while (!stopRequested) ::pause();
    server.Stop();
  } catch (const std::exception& e) {
    // Failures while opening, seeding or starting arrive here and exit with 1, which tells them
    // apart from usage errors, which exit with 2.
    std::fprintf(stderr, "orvanta-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
