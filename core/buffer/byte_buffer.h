#pragma once
// ByteBuffer: immutable bytes shared by everyone who holds a copy (a copy shares, never
// duplicates). The bytes live in a read-only file mapping or in heap memory that was
// written once and never zero-filled; whoever holds the last copy releases them.
// Header-only so that every layer (import, records, viewer) can carry it without a link
// dependency.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Orvanta::Common {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  // Takes the vector's bytes over (no copy).
  ByteBuffer(std::vector<uint8_t> bytes) {  // implicit, as the vector it stands in for
    auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    view_ = {owned->data(), owned->size()};
    holder_ = std::move(owned);
  }
  ByteBuffer(std::initializer_list<uint8_t> bytes) : ByteBuffer(std::vector<uint8_t>(bytes)) {}
  // Views bytes that `holder` keeps alive.
  ByteBuffer(std::shared_ptr<const void> holder, std::span<const uint8_t> bytes)
      : holder_(std::move(holder)), view_(bytes) {}

  ByteBuffer(const ByteBuffer&) = default;
  ByteBuffer& operator=(const ByteBuffer&) = default;
  // A moved-from buffer is empty.
  ByteBuffer(ByteBuffer&& other) noexcept
      : holder_(std::move(other.holder_)), view_(std::exchange(other.view_, {})) {}
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    holder_ = std::move(other.holder_);
    view_ = std::exchange(other.view_, {});
    return *this;
  }

  // Files from this size on are mapped; below it a read costs less than a mapping.
  static constexpr size_t kMapBytes = 256 * 1024;

  // The whole file: a regular file of kMapBytes or more as a read-only mapping whose pages
  // are loaded up front; anything else (small files, pipes) read to its end into memory
  // that only the read writes. Throws std::system_error naming the path.
  static ByteBuffer FromFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open", path, errno);
    const std::shared_ptr<void> closer(nullptr, [fd](void*) { ::close(fd); });
    return FromDescriptor(fd, path);
  }
  // The same from an open descriptor (left open), from its current position for what is
  // read; `path` names it in errors.
  static ByteBuffer FromDescriptor(int fd, const std::filesystem::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) Fail("cannot read", path, errno);
    if (S_ISDIR(st.st_mode)) Fail("cannot read", path, EISDIR);
    const size_t size = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    if (size >= kMapBytes) {
      void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (map != MAP_FAILED) {
        std::shared_ptr<const void> unmap(
            map, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
        return {std::move(unmap), {static_cast<const uint8_t*>(map), size}};
      }
    }
    // A file may also be a pipe or grow meanwhile: read to the end.
    size_t capacity = std::max<size_t>(size + 1, 64 * 1024), filled = 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[capacity]);
    for (;;) {
      if (filled == capacity) {
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[2 * capacity]);
        std::memcpy(bigger.get(), bytes.get(), filled);
        bytes = std::move(bigger);
        capacity *= 2;
      }
      const ssize_t n = ::read(fd, bytes.get() + filled, capacity - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("cannot read", path, errno);
      if (n == 0) break;
      filled += static_cast<size_t>(n);
    }
    const uint8_t* data = bytes.get();
    return {std::shared_ptr<const uint8_t[]>(std::move(bytes)), {data, filled}};
  }

  const uint8_t* data() const { return view_.data(); }
  size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  const uint8_t* begin() const { return view_.data(); }
  const uint8_t* end() const { return view_.data() + view_.size(); }
  uint8_t operator[](size_t i) const { return view_[i]; }
  std::span<const uint8_t> Span() const { return view_; }
  operator std::span<const uint8_t>() const { return view_; }
  // Drops this holder's share of the bytes.
  void clear() {
    holder_.reset();
    view_ = {};
  }

  bool operator==(const ByteBuffer& other) const {
    return size() == other.size() &&
           (data() == other.data() || std::equal(begin(), end(), other.begin()));
  }

  // Records carry a buffer as an opaque field without members of its own; mark it
  // NotStored and NoJson.
  template <class V>
  void visit(V&) {}

 private:
  [[noreturn]] static void Fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::system_error(error, std::generic_category(),
                            std::string(what) + " " + path.string());
  }

  std::shared_ptr<const void> holder_;
  std::span<const uint8_t> view_;
};

}  // namespace Orvanta::Common
