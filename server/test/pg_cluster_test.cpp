// The temporary PostgreSQL cluster that the storage suites run against.
#include "server/test/pg_cluster.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <pqxx/pqxx>

namespace Orvanta::Server::Testing {
namespace {

TEST(PgCluster, ServesOnLoopbackAndLeavesNothingBehind) {
  if (!PgCluster::Binaries()) {
    // CI installs PostgreSQL: there a missing cluster is a failure, not a skip.
    if (std::getenv("CI") != nullptr) FAIL() << "PostgreSQL is not installed";
    GTEST_SKIP() << "PostgreSQL is not installed (apt-get install postgresql)";
  }
  pid_t pid = -1;
  std::filesystem::path dir;
  {
    PgCluster cluster;
    pid = cluster.Pid();
    dir = cluster.Directory();
    cluster.CreateDatabase("orvanta_probe");
    pqxx::connection c(cluster.Url("orvanta_probe"));
    pqxx::work tx(c);
    tx.exec("CREATE TABLE t(v TEXT)");
    tx.exec_params("INSERT INTO t VALUES($1)", std::string("肝脏"));
    const pqxx::result r = tx.exec("SELECT v FROM t");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].as<std::string>(), "肝脏");
    tx.commit();
    EXPECT_EQ(c.hostname(), std::string("127.0.0.1"));
  }
  EXPECT_NE(::kill(pid, 0), 0) << "postgres still running";
  EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
}  // namespace Orvanta::Server::Testing
