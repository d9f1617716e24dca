/*
 * Checks that a MemoryStream made from a file holds exactly the file's bytes, whatever the size,
 * and that a path which cannot be read as a file throws. The tests work in a temporary directory
 * owned by the fixture.
 */
#include "import/memory_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/test/temp_dir.h"

namespace Orvanta::Common {
namespace {

namespace fs = std::filesystem;

class MemoryStreamFile : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return temp_.Write(name, bytes);
  }

  ::Orvanta::Testing::TempDir temp_;
  // Refers into temp_, which must be declared first, since members are initialised in order.
  const fs::path& dir_ = temp_.Path();
};

// Small files are read, large ones mapped: both give the file's bytes, also after the
// stream has been moved.
TEST_F(MemoryStreamFile, GivesTheFileBytesWhateverItsSize) {
  std::mt19937 rng(7);
  for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{300000}, size_t{3} << 20}) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    const fs::path path = Write("f" + std::to_string(size), bytes);
    MemoryStream read = MemoryStream::FromFile(path);
    MemoryStream stream = std::move(read);
    ASSERT_EQ(stream.Size(), size);
    // The moved-from stream must report no bytes, even for a large file.
    EXPECT_EQ(read.Size(), 0u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), stream.Data())) << size;
    // Half of 1 rounds down to 0, leaving 1 byte.
    stream.SetPosition(size / 2);
    EXPECT_EQ(stream.Remaining(), size - size / 2);
  }
}

TEST_F(MemoryStreamFile, MissingFilesAndDirectoriesFail) {
  EXPECT_THROW(MemoryStream::FromFile(dir_ / "absent.ply"), std::runtime_error);
  EXPECT_THROW(MemoryStream::FromFile(dir_), std::runtime_error);
}

}  // namespace
}  // namespace Orvanta::Common
