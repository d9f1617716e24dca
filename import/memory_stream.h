#pragma once
// An in-memory byte stream over a whole file: readers take bytes from it in place.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "core/buffer/byte_buffer.h"

namespace Orvanta::Common {

class MemoryStream {
 public:
  MemoryStream() = default;
  // Owns the bytes.
  explicit MemoryStream(std::vector<uint8_t> bytes);
  // Shares the buffer's bytes (no copy).
  explicit MemoryStream(ByteBuffer bytes);
  // Views bytes owned by the caller, who keeps them alive while the stream is used.
  explicit MemoryStream(std::span<const uint8_t> view);
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  MemoryStream(MemoryStream&& other) noexcept;
  MemoryStream& operator=(MemoryStream&& other) noexcept;

  // A whole file (ByteBuffer::FromFile: mapped or read, never copied or zero-filled).
  // Throws std::runtime_error when it cannot be read.
  static MemoryStream FromFile(const std::filesystem::path& path);

  const uint8_t* Data() const { return view_.data(); }
  size_t Size() const { return view_.size(); }
  size_t Position() const { return pos_; }
  void SetPosition(size_t pos) { pos_ = pos < view_.size() ? pos : view_.size(); }
  size_t Remaining() const { return view_.size() - pos_; }
  // The bytes from the current position to the end.
  std::span<const uint8_t> Rest() const { return view_.subspan(pos_); }

  // Next byte, or -1 at the end.
  int ReadByte() { return pos_ < view_.size() ? view_[pos_++] : -1; }
  // Copies up to `count` bytes and returns how many were copied.
  size_t Read(void* out, size_t count);

 private:
  // The bytes, unless the stream views the caller's.
  ByteBuffer owned_;
  std::span<const uint8_t> view_;
  size_t pos_ = 0;
};

}  // namespace Orvanta::Common
