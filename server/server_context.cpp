/*
 * Builds the shared parts of the service from its settings: directories first, then the storage
 * backend, then the token, SMS and attempt-limiting parts that work on that storage and one common
 * clock. The thread defaults computed here also size the connection pool unless the settings give
 * a number.
 */
#include "server/server_context.h"

#include <sched.h>

#include <algorithm>
#include <stdexcept>

#include "server/storage/file_util.h"
#include "server/storage/pg_storage.h"
#include "server/storage/sqlite_storage.h"

namespace Orvanta::Server {
namespace {

std::shared_ptr<Clock> ClockOf(const ServerSettings& s) {
  return s.clock ? s.clock : std::make_shared<SystemClock>();
}

std::filesystem::path PrivateDirectory(const std::filesystem::path& dir) {
  EnsurePrivateDirectory(dir);
  return dir;
}

size_t DatabaseConnections(const ServerSettings& s) {
  // One connection per thread and a spare: 16 threads open 17.
  return s.dbConnections != 0 ? s.dbConnections : s.threads + 1;
}

std::unique_ptr<Storage> OpenStorage(const ServerSettings& s) {
  if (s.database.empty())
    return std::make_unique<SqliteStorage>(s.dataDir / "orvanta-server.db", DatabaseConnections(s));
  if (IsPostgresUrl(s.database))
    return std::make_unique<PgStorage>(s.database, DatabaseConnections(s));
  throw std::runtime_error("--database takes a postgresql:// address");
}

}  // namespace

namespace {
size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts the CPUs in this process's affinity mask, which may be fewer than the machine has; if
  // the mask cannot be read, two are assumed.
  const int cpus = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
  return static_cast<size_t>(std::max(cpus, 1));
}
}  // namespace

size_t DefaultServiceThreads() {
  // One core gives 4 threads, 8 cores give 16, and 32 or more give 64.
  return std::clamp<size_t>(2 * UsableCores(), 4, 64);
}

size_t DefaultNetworkDatabaseThreads() {
  // Two cores or fewer give 8 threads, 3 give 12, and 4 or more give 16.
  return std::clamp<size_t>(4 * UsableCores(), 8, 16);
}

// Members are initialised in the order the header declares them, and later ones use earlier ones:
// settings takes over s, the data directory exists before storage opens in it, and smsSink is set
// before sms refers to it. Keep that order when adding members.
ServerContext::ServerContext(ServerSettings s)
    : settings(std::move(s)),
      clock(ClockOf(settings)),
      filesDir(PrivateDirectory(PrivateDirectory(settings.dataDir) / "files")),
      coversDir(PrivateDirectory(settings.dataDir / "covers")),
      ownStorage(OpenStorage(settings)),
      storage(*ownStorage),
      hasher(settings.passwordCost),
      tokens(storage, *clock, settings.tokenLifetime),
      smsSink(settings.smsSink
                  ? settings.smsSink
                  : std::make_shared<OutboxSmsSink>(settings.dataDir / "sms-outbox.log", *clock)),
      sms(storage, *clock, *smsSink, settings.sms,
          SmsService::LoadOrCreateKey(settings.dataDir / "sms-code.key")),
      loginGuard(storage, *clock, "login", settings.maxFailedLogins),
      loginAddressGuard(storage, *clock, "login-address", settings.maxFailedLoginsPerAddress),
      smsAddressGuard(storage, *clock, "sms-address", settings.smsPerAddressPerHour),
      shareGuard(storage, *clock, "share", settings.maxShareMisses) {}

}  // namespace Orvanta::Server
