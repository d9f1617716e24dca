/*
 * Sets up a throwaway PostgreSQL server for a test program and takes it down again. The
 * constructor finds the binaries, runs initdb to its end in a new temporary directory, then starts
 * postgres and tries real connections until one succeeds. Both programs are started by one
 * fork-and-exec helper, which gives up root where needed and appends their output to a shared log.
 * The port and pid settled there are what the connection URLs and the destructor rely on later.
 */
#include "server/test/pg_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <pqxx/pqxx>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Orvanta::Server::Testing {
namespace {

// Given to initdb as the superuser's name and used again in Url; the two have to agree, or no
// connection is accepted.
constexpr const char* kClusterUser = "orvanta";

// The account the cluster runs as: ourselves, or "postgres" when we are root.
struct RunAs {
  // uid and gid mean something only when this is true; otherwise the child keeps the account of
  // the test program.
  bool switchUser = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

RunAs ClusterUser() {
  RunAs as;
  if (::geteuid() != 0) return as;
  const struct passwd* pw = ::getpwnam("postgres");
  if (pw == nullptr) throw std::runtime_error("running as root, but there is no postgres user");
  as.switchUser = true;
  as.uid = pw->pw_uid;
  as.gid = pw->pw_gid;
  return as;
}

// Starts argv as the cluster's user with its output in `log`; returns the child's pid.
pid_t Spawn(const RunAs& as, const std::vector<std::string>& argv,
            const std::filesystem::path& log) {
  // execv wants a null-terminated array of char pointers. It is built before the fork, so the
  // child has no need to allocate, and it points into argv, which must not change meanwhile.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Groups go first and the user last: once root is given up, the process may no longer change
    // its groups.
    if (as.switchUser &&
        (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0))
      ::_exit(126);
    // A test program that is killed takes its cluster with it (fast shutdown). Set after
    // the change of user, which would clear it.
    ::prctl(PR_SET_PDEATHSIG, SIGINT);
    // Opened after the change of user, so the log belongs to the cluster's account. Appending lets
    // postgres continue the log that initdb began.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    ::setsid();  // a ctest time-out's signal to our group does not reach it twice
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives -1, so comparing with 0 catches that as well as a failing exit
  // code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port is left at zero, which makes the kernel choose a free one; getsockname then reads it
  // back.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace

std::optional<std::filesystem::path> PgCluster::Binaries() {
  std::vector<std::filesystem::path> candidates;
  // The environment variable is tried first, then the newest version; a directory counts only if
  // both programs in it can be run.
  if (const char* env = std::getenv("ORVANTA_PG_BIN")) candidates.emplace_back(env);
  for (const char* version : {"17", "16", "15"})
    candidates.push_back(std::filesystem::path("/usr/lib/postgresql") / version / "bin");
  for (const auto& dir : candidates)
    if (::access((dir / "initdb").c_str(), X_OK) == 0 &&
        ::access((dir / "postgres").c_str(), X_OK) == 0)
      return dir;
  return std::nullopt;
}

PgCluster::PgCluster() {
  const auto bin = Binaries();
  if (!bin) throw std::runtime_error("PostgreSQL is not installed (no initdb/postgres found)");
  bin_ = *bin;
  const RunAs as = ClusterUser();
  // A writable array, because mkdtemp puts the final name in place of the X characters.
  char pattern[] = "/tmp/orvanta-pg.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  dir_ = pattern;
  // mkdtemp makes the directory for its owner alone, so postgres could not enter it while it
  // belonged to root.
  if (as.switchUser && ::chown(dir_.c_str(), as.uid, as.gid) != 0)
    throw std::runtime_error("cannot hand the cluster directory to postgres");
  const std::filesystem::path data = dir_ / "data";
  const std::filesystem::path log = dir_ / "cluster.log";
  const pid_t init = Spawn(as,
                           {(bin_ / "initdb").string(), "-D", data.string(), "-U", kClusterUser,
                            "-A", "trust", "-E", "UTF8", "--no-locale", "--no-sync"},
                           log);
  // The destructor does not run for an object whose constructor throws, so the log named in the
  // message stays on disk.
  if (WaitFor(init) != 0) throw std::runtime_error("initdb failed; see " + log.string());
  port_ = FreeLoopbackPort();
  pid_ = Spawn(as,
               {(bin_ / "postgres").string(), "-D", data.string(), "-p", std::to_string(port_),
                "-k", dir_.string(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c",
                "synchronous_commit=off", "-c", "full_page_writes=off"},
               log);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    try {
      pqxx::connection probe(Url("postgres"));
      break;
    } catch (const std::exception&) {
      int status = 0;
      // Checks without blocking whether the server has already exited, so a failed start is
      // reported at once and not after 30 seconds.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("postgres stopped at start-up; see " + log.string());
      }
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error("postgres did not accept connections within 30 s");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

PgCluster::~PgCluster() {
  if (pid_ > 0) {
    ::kill(pid_, SIGINT);  // fast shutdown: ends the sessions, no checkpoint wait
    // The server must be gone before its directory is removed, and waiting also reaps the child.
    WaitFor(pid_);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string PgCluster::Url(const std::string& database) const {
  return std::string("postgresql://") + kClusterUser + "@127.0.0.1:" + std::to_string(port_) + "/" +
         database;
}

void PgCluster::CreateDatabase(const std::string& name) const {
  pqxx::connection admin(Url("postgres"));
  // PostgreSQL refuses CREATE DATABASE inside a transaction block. The name cannot be a statement
  // parameter either, so it is quoted as an identifier.
  pqxx::nontransaction tx(admin);
  tx.exec("CREATE DATABASE " + tx.quote_name(name));
}

}  // namespace Orvanta::Server::Testing
