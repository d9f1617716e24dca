#pragma once
// Settings and the shared parts every route works with.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "server/auth/attempt_limiter.h"
#include "server/auth/password_hasher.h"
#include "server/auth/sms_service.h"
#include "server/auth/token_store.h"
#include "server/clock.h"
#include "server/storage/storage.h"

namespace Orvanta::Server {

// Twice the CPUs this process may run on, within 4 to 64.
size_t DefaultServiceThreads();
// With a database over the network a thread spends most of a request waiting for its
// answers (a blocking client): four threads per core, 8 to 16 (each holds a connection:
// several nodes stay within PostgreSQL's default of 100 connections).
size_t DefaultNetworkDatabaseThreads();

struct ServerSettings {
  std::filesystem::path dataDir;
  // Empty: the SQLite file in the data directory; "postgresql://...": that database
  // (model files and covers stay in the data directory).
  std::string database;
  std::string host = "127.0.0.1";
  int port = 8443;  // 0: any free port
  bool tls = true;  // plain HTTP only for debugging on a loopback address

  PasswordCost passwordCost = PasswordCost::Interactive();
  std::chrono::seconds tokenLifetime{7 * 24 * 3600};
  int maxFailedLogins = 100;  // per account and hour
  // Per client address and hour: below the account limit, so that one address cannot
  // lock someone else's account, nor try one password across many accounts unslowed.
  int maxFailedLoginsPerAddress = 30;
  SmsPolicy sms;
  int smsPerAddressPerHour = 20;
  // Accepting a shared study with an id that names no study, per account and per
  // address and hour; past it every accept answers 429 until old misses age out.
  int maxShareMisses = 20;

  size_t maxBodyBytes = size_t{1} << 20;
  // Threads that serve every connection: each runs one request at a time; a connection
  // that waits (idle, slow, kept alive) holds none. Twice the cores the process may run
  // on (at least 4): more runnable threads than that only queue on the cores, and the
  // scheduler's turns then show as tail latency.
  size_t threads = DefaultServiceThreads();
  size_t keepAliveMaxCount = 1000;
  std::chrono::milliseconds handshakeTimeout{10000};
  std::chrono::milliseconds headTimeout{10000};  // the whole request head
  std::chrono::milliseconds bodyTimeout{30000};  // the whole body
  std::chrono::milliseconds keepAliveTimeout{5000};
  std::chrono::milliseconds writeTimeout{30000};
  size_t connectionsPerAddress = 128;
  size_t maxConnections = 4096;  // lowered to what the descriptor limit allows
  size_t dbConnections = 0;      // 0: one per thread and one more, so no thread waits for one

  std::string policyVersion = "1";
  std::string policyUrl;  // empty: the service's own page

  std::shared_ptr<Clock> clock;      // default: the system clock
  std::shared_ptr<SmsSink> smsSink;  // default: console and sms-outbox.log
};

struct ServerContext {
  explicit ServerContext(ServerSettings s);

  ServerSettings settings;
  std::shared_ptr<Clock> clock;
  std::filesystem::path filesDir;       // model files, named by content digest
  std::filesystem::path coversDir;      // cover images
  std::unique_ptr<Storage> ownStorage;  // the backend the settings chose
  Storage& storage;
  PasswordHasher hasher;
  TokenStore tokens;
  std::shared_ptr<SmsSink> smsSink;
  SmsService sms;
  AttemptLimiter loginGuard;         // failed sign-ins per account
  AttemptLimiter loginAddressGuard;  // failed sign-ins per client address
  AttemptLimiter smsAddressGuard;    // verification texts per client address
  AttemptLimiter shareGuard;         // share accepts with unknown ids, per account and address
  std::string baseUrl;               // "https://127.0.0.1:8443/" once bound
};

}  // namespace Orvanta::Server
