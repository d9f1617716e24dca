#pragma once
// A PostgreSQL cluster of a test program's own: initialised in a temporary directory,
// serving on a free loopback port and a socket in that directory, trusted only for
// local connections, and stopped by its pid and removed when the object goes. Run as
// root, the cluster runs as the "postgres" system user (PostgreSQL refuses root).
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace Orvanta::Server::Testing {

class PgCluster {
 public:
  // The directory of initdb and postgres, or nullopt when PostgreSQL is not installed.
  static std::optional<std::filesystem::path> Binaries();

  // Throws std::runtime_error saying what failed (initialising, starting, waiting).
  PgCluster();
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  const std::filesystem::path& Directory() const { return dir_; }
  // "postgresql://orvanta@127.0.0.1:PORT/NAME".
  std::string Url(const std::string& database) const;
  // A new, empty database of that name.
  void CreateDatabase(const std::string& name) const;

 private:
  std::filesystem::path bin_;
  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace Orvanta::Server::Testing
