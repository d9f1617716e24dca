// A process killed with SIGKILL during InsertAll leaves the table with all rows of the
// batch or none, and a database that passes its integrity check.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/arab.h"
#include "store/test/fixture_records.h"

namespace Orvanta::Utilities {
namespace {

using Testing::Descriptor;
using Testing::TempDir;
using Testing::TissueFileDescriptor;

constexpr int kRows = 10'000;

// Ids run from prefix + "0" to prefix + "9999", all distinct, so a full batch adds exactly kRows
// rows.
std::vector<TissueFileDescriptor> Batch(const std::string& prefix) {
  std::vector<TissueFileDescriptor> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    rows.push_back(Descriptor(prefix + std::to_string(i), "组织" + std::to_string(i), i % 6));
  }
  return rows;
}

struct Child {
  pid_t pid = -1;
  int readFd = -1;
};

// Forks a child that opens the database, writes 's' to the pipe just before InsertAll
// and, with `stopAfter` > 0, 'm' after that many rows and then blocks inside the
// transaction until killed.
Child StartInserter(const std::string& dir, const std::string& prefix, int stopAfter) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t pid = fork();
  // The child must leave through _exit on all paths; returning or calling exit() would run the
  // parent's test code or exit handlers a second time.
  if (pid == 0) {
    close(fds[0]);
    const int out = fds[1];
    try {
      // The connection is opened after the fork, since an SQLite connection must not be carried
      // across one.
      Arab arab(ArabOptions{dir, {}});
      arab.CreateTableIfNotExist<TissueFileDescriptor>();
      // Opening, table creation and building the rows are finished before 's', so the parent's
      // clock measures InsertAll and little else.
      const auto rows = Batch(prefix);
      struct Hook {
        int out;
        int stopAfter;
        int seen = 0;
      } hook{out, stopAfter};
      if (stopAfter > 0) {
        sqlite3_update_hook(
            arab.Connection().getHandle(),
            [](void* p, int, const char*, const char*, sqlite3_int64) {
              auto* h = static_cast<Hook*>(p);
              // SQLite calls the hook synchronously while it steps the insert, so blocking here
              // holds the transaction open. With stopAfter 5000, the 5000th row writes 'm'.
              if (++h->seen != h->stopAfter) return;
              if (write(h->out, "m", 1) != 1) _exit(3);
              for (;;) pause();
            },
            &hook);
      }
      if (write(out, "s", 1) != 1) _exit(3);
      arab.InsertAll(rows);
      if (write(out, "d", 1) != 1) _exit(3);
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies early shows up as end of
  // file, not as a wait for the full timeout.
  close(fds[1]);
  return Child{pid, fds[0]};
}

// The next byte from the child, or 0 after `timeout`.
char ReadSignal(int fd, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return 0;
  char c = 0;
  // A closed pipe makes poll return and read give 0 bytes, which also comes back as 0.
  return read(fd, &c, 1) == 1 ? c : 0;
}

void KillAndReap(Child& child) {
  kill(child.pid, SIGKILL);
  int status = 0;
  // Waiting for the child makes sure its file locks are gone before the database is opened again.
  waitpid(child.pid, &status, 0);
  close(child.readFd);
}

int CountWithPrefix(Arab& arab, const std::string& prefix) {
  // The trailing dash in a prefix such as "r1-" keeps the pattern from also matching the rows of
  // round 10.
  return arab.Query<TissueFileDescriptor>().Where("id LIKE ?", {prefix + "%"}).Count();
}

std::string IntegrityCheck(Arab& arab) {
  return arab.Connection().execAndGet("PRAGMA integrity_check").getString();
}

TEST(ArabKillTest, KilledInTheMiddleOfInsertAllLeavesNoneOfTheRows) {
  TempDir dir;
  Child child = StartInserter(dir.Path().string(), "k", kRows / 2);
  ASSERT_EQ(ReadSignal(child.readFd, std::chrono::seconds(30)), 's');
  ASSERT_EQ(ReadSignal(child.readFd, std::chrono::seconds(30)), 'm');
  KillAndReap(child);

  Arab arab(ArabOptions{dir.Path().string(), {}});
  EXPECT_EQ(IntegrityCheck(arab), "ok");
  EXPECT_EQ(arab.Query<TissueFileDescriptor>().Count(), 0);
  // The database stays usable.
  EXPECT_EQ(arab.InsertAll(Batch("k")), kRows);
  EXPECT_EQ(arab.Query<TissueFileDescriptor>().Count(), kRows);
}

// Kills at spread-out moments over the whole call, commit included: each batch is
// either complete or absent.
TEST(ArabKillTest, KilledAtAnyMomentLeavesAllOrNone) {
  TempDir dir;
  std::chrono::microseconds duration{};
  {
    Child timing = StartInserter(dir.Path().string(), "t", 0);
    ASSERT_EQ(ReadSignal(timing.readFd, std::chrono::seconds(30)), 's');
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(ReadSignal(timing.readFd, std::chrono::seconds(60)), 'd');
    duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    KillAndReap(timing);
  }

  std::mt19937 random(20240501);
  // Reaches half as far again as the measured run: 200000 us gives 0 to 300000, so about a third
  // of the kills aim past the end.
  std::uniform_int_distribution<int64_t> delay(0, duration.count() * 3 / 2);
  constexpr int kRounds = 12;
  int complete = 0;
  int absent = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Earlier complete batches stay in the table, so each round needs a prefix of its own.
    const std::string prefix = "r" + std::to_string(round) + "-";
    Child child = StartInserter(dir.Path().string(), prefix, 0);
    ASSERT_EQ(ReadSignal(child.readFd, std::chrono::seconds(30)), 's');
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    KillAndReap(child);

    // Lives for one round, so the parent has no connection of its own open when the next child is
    // forked.
    Arab arab(ArabOptions{dir.Path().string(), {}});
    ASSERT_EQ(IntegrityCheck(arab), "ok") << "round " << round;
    const int count = CountWithPrefix(arab, prefix);
    EXPECT_TRUE(count == 0 || count == kRows) << "round " << round << ": " << count << " rows";
    (count == 0 ? absent : complete) += 1;
  }
  // Printed for information; how the kills split between complete and absent depends on timing and
  // is not checked.
  std::printf("InsertAll of %d rows took %lld us; after %d kills: %d complete, %d absent\n", kRows,
              static_cast<long long>(duration.count()), kRounds, complete, absent);
}

}  // namespace
}  // namespace Orvanta::Utilities
