#pragma once
// Settings and the shared parts every route works with.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "server/auth/login_guard.h"
#include "server/auth/password_hasher.h"
#include "server/auth/sms_service.h"
#include "server/auth/token_store.h"
#include "server/clock.h"
#include "server/storage/database.h"

namespace Orvanta::Server {

struct ServerSettings {
  std::filesystem::path dataDir;
  std::string host = "127.0.0.1";
  int port = 8443;  // 0: any free port
  bool tls = true;  // plain HTTP only for debugging on a loopback address

  PasswordCost passwordCost = PasswordCost::Interactive();
  std::chrono::seconds tokenLifetime{7 * 24 * 3600};
  int maxFailedLogins = 100;  // per account and hour
  SmsPolicy sms;

  size_t maxBodyBytes = size_t{1} << 20;
  size_t threads = 64;  // one per keep-alive connection while it lasts
  size_t keepAliveMaxCount = 1000;
  std::chrono::seconds keepAliveTimeout{5};
  std::chrono::seconds readTimeout{10};
  std::chrono::seconds writeTimeout{30};
  size_t dbConnections = 8;

  std::string policyVersion = "1";
  std::string policyUrl;  // empty: the service's own page

  std::shared_ptr<Clock> clock;      // default: the system clock
  std::shared_ptr<SmsSink> smsSink;  // default: console and sms-outbox.log
};

struct ServerContext {
  explicit ServerContext(ServerSettings s);

  ServerSettings settings;
  std::shared_ptr<Clock> clock;
  std::filesystem::path filesDir;   // model files, named by content digest
  std::filesystem::path coversDir;  // cover images
  Database database;
  PasswordHasher hasher;
  TokenStore tokens;
  std::shared_ptr<SmsSink> smsSink;
  SmsService sms;
  LoginGuard loginGuard;
  std::string baseUrl;  // "https://127.0.0.1:8443/" once bound
};

}  // namespace Orvanta::Server
