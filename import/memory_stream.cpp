#include "import/memory_stream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "import/large_array.h"

namespace Orvanta::Common {

MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : owned_(std::move(bytes)), view_(owned_) {}

MemoryStream::MemoryStream(std::span<const uint8_t> view) : view_(view) {}

MemoryStream::MemoryStream(MemoryStream&& other) noexcept {
  *this = std::move(other);
}

MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept {
  if (this == &other) return *this;
  const bool ownsView = other.view_.data() == other.owned_.data();
  const size_t size = other.view_.size();
  owned_ = std::move(other.owned_);
  holder_ = std::move(other.holder_);
  view_ = ownsView ? std::span<const uint8_t>(owned_.data(), size) : other.view_;
  pos_ = other.pos_;
  other.owned_.clear();
  other.view_ = {};
  other.pos_ = 0;
  return *this;
}

namespace {

[[noreturn]] void ThrowFileError(const char* what, const std::filesystem::path& path) {
  throw std::runtime_error(std::string(what) + " " + path.string() + ": " +
                           std::generic_category().message(errno));
}

// Below this a read costs less than setting up and tearing down a mapping.
constexpr size_t kMapBytes = 256 * 1024;

}  // namespace

MemoryStream MemoryStream::FromFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError("cannot open", path);
  const std::shared_ptr<void> closer(nullptr, [fd](void*) { ::close(fd); });
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowFileError("cannot read", path);
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    ThrowFileError("cannot read", path);
  }
  MemoryStream stream;
  const size_t size = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  if (size >= kMapBytes) {
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      stream.holder_ = std::shared_ptr<const void>(
          map, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
      stream.view_ = {static_cast<const uint8_t*>(map), size};
      return stream;
    }
  }
  // Not mapped: read to the end (a file may also be a pipe or grow meanwhile), into
  // storage that is written only by the read.
  size_t capacity = std::max<size_t>(size + 1, 64 * 1024), filled = 0;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[capacity]);
  AdviseHugePages(bytes.get(), capacity);
  for (;;) {
    if (filled == capacity) {
      std::unique_ptr<uint8_t[]> bigger(new uint8_t[2 * capacity]);
      std::memcpy(bigger.get(), bytes.get(), filled);
      bytes = std::move(bigger);
      capacity *= 2;
    }
    const ssize_t n = ::read(fd, bytes.get() + filled, capacity - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowFileError("cannot read", path);
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  stream.view_ = {bytes.get(), filled};
  stream.holder_ = std::shared_ptr<const uint8_t[]>(std::move(bytes));
  return stream;
}

size_t MemoryStream::Read(void* out, size_t count) {
  const size_t n = count < Remaining() ? count : Remaining();
  if (n > 0) std::memcpy(out, view_.data() + pos_, n);
  pos_ += n;
  return n;
}

}  // namespace Orvanta::Common
