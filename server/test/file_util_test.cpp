// Content-addressed files written by several writers at once (service nodes sharing one
// files directory): a reader only ever sees the whole file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "server/storage/file_util.h"

namespace Orvanta::Server {
namespace {

// Four threads each replace the target 25 times with identical bytes while one reader reopens it
// in a loop, so a mismatch can only come from a file caught half written.
TEST(ContentAddressedFiles, WritersOfTheSameContentNeverTearIt) {
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? "/dev/shm"
                                         : std::filesystem::temp_directory_path();
  // The pid keeps runs going on side by side apart; clearing the directory first drops what an
  // earlier process with the same pid left.
  const std::filesystem::path dir = base / ("orvanta-files-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string content(1 << 20, '\0');
  // The bytes start 0, 16, 32, 49, so a zero-filled gap or a short file compares unequal.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131) >> 3);
  const std::filesystem::path target = dir / "3f2a.bin";

  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, torn{0};
  std::thread reader([&] {
    while (!done) {
      std::ifstream in(target, std::ios::binary);
      // Until the first write finishes there is no file to open; such rounds do not count as
      // reads.
      if (!in) continue;
      const std::string seen((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      ++reads;
      if (seen != content) ++torn;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&] {
      for (int i = 0; i < 25; ++i) WriteFileAtomically(target, content, 0600);
    });
  for (std::thread& t : writers) t.join();
  // Set only after the writers are joined, so the reader runs alongside all 100 writes.
  done = true;
  reader.join();

  // Without one completed read, a torn count of zero would prove nothing.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  // Nothing but the file itself is left: no temporary names.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"3f2a.bin"});
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Orvanta::Server
