#include "server/server_context.h"

#include "server/storage/file_util.h"

namespace Orvanta::Server {
namespace {

std::shared_ptr<Clock> ClockOf(const ServerSettings& s) {
  return s.clock ? s.clock : std::make_shared<SystemClock>();
}

std::filesystem::path Prepared(const std::filesystem::path& dir) {
  EnsurePrivateDirectory(dir);
  return dir;
}

}  // namespace

ServerContext::ServerContext(ServerSettings s)
    : settings(std::move(s)),
      clock(ClockOf(settings)),
      filesDir(Prepared(Prepared(settings.dataDir) / "files")),
      coversDir(Prepared(settings.dataDir / "covers")),
      database(settings.dataDir / "orvanta-server.db", settings.dbConnections),
      hasher(settings.passwordCost),
      tokens(database, *clock, settings.tokenLifetime),
      smsSink(settings.smsSink
                  ? settings.smsSink
                  : std::make_shared<OutboxSmsSink>(settings.dataDir / "sms-outbox.log", *clock)),
      sms(*clock, *smsSink, settings.sms),
      loginGuard(*clock, settings.maxFailedLogins),
      loginAddressGuard(*clock, settings.maxFailedLoginsPerAddress),
      smsAddressGuard(*clock, settings.smsPerAddressPerHour),
      shareGuard(*clock, settings.maxShareMisses) {}

}  // namespace Orvanta::Server
