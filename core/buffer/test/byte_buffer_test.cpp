#include "core/buffer/byte_buffer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "core/test/temp_dir.h"

namespace Orvanta::Common {
namespace {

namespace fs = std::filesystem;

class ByteBufferFile : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return temp_.Write(name, bytes);
  }

  ::Orvanta::Testing::TempDir temp_;
  const fs::path& dir_ = temp_.Path();
};

// Either side of the mapping threshold, and a pipe that has no size up front: the file's
// bytes, whole.
TEST_F(ByteBufferFile, ReadsWholeFilesMappedReadOrStreamed) {
  std::mt19937 rng(11);
  for (size_t size :
       {size_t{0}, size_t{1}, ByteBuffer::kMapBytes - 1, ByteBuffer::kMapBytes, size_t{3} << 20}) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    const ByteBuffer read = ByteBuffer::FromFile(Write("f" + std::to_string(size), bytes));
    ASSERT_EQ(read.size(), size);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), read.begin())) << size;
  }
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> streamed(200000);
  for (uint8_t& b : streamed) b = static_cast<uint8_t>(rng());
  std::thread writer([&] { Write("fifo", streamed); });
  const ByteBuffer piped = ByteBuffer::FromFile(fifo);
  writer.join();
  EXPECT_EQ(piped, ByteBuffer(streamed));
}

TEST_F(ByteBufferFile, MissingFilesAndDirectoriesFailNamingThePath) {
  for (const fs::path& path : {dir_ / "absent.ply", dir_}) {
    try {
      ByteBuffer::FromFile(path);
      ADD_FAILURE() << path;
    } catch (const std::system_error& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }
}

// Copies share the bytes (the mapping stays while any copy holds it); a moved-from or
// cleared buffer is empty and leaves the others alone.
TEST_F(ByteBufferFile, CopiesShareAndOutliveEachOther) {
  std::vector<uint8_t> bytes(ByteBuffer::kMapBytes * 2, 7);
  ByteBuffer original = ByteBuffer::FromFile(Write("big", bytes));
  const ByteBuffer copy = original;
  EXPECT_EQ(copy.data(), original.data());
  ByteBuffer moved = std::move(original);
  EXPECT_TRUE(original.empty());  // NOLINT(bugprone-use-after-move): the state is the point
  EXPECT_EQ(moved.data(), copy.data());
  moved.clear();
  EXPECT_TRUE(moved.empty());
  ASSERT_EQ(copy.size(), bytes.size());
  EXPECT_EQ(copy[copy.size() - 1], 7);

  const ByteBuffer fromVector = std::vector<uint8_t>{1, 2, 3};
  EXPECT_EQ(fromVector, (ByteBuffer{1, 2, 3}));
  EXPECT_FALSE(fromVector == (ByteBuffer{1, 2, 4}));
}

}  // namespace
}  // namespace Orvanta::Common
