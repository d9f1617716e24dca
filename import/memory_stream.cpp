/*
 * Reads bytes through one span and a position that stays within it, whether the stream holds the
 * buffer or views the caller's memory.
 */
#include "import/memory_stream.h"

#include <cstring>
#include <utility>

namespace Orvanta::Common {

MemoryStream::MemoryStream(std::vector<uint8_t> bytes)
    : MemoryStream(ByteBuffer(std::move(bytes))) {}

// owned_ is declared before view_, so the buffer is already in place when its span is taken.
MemoryStream::MemoryStream(ByteBuffer bytes) : owned_(std::move(bytes)), view_(owned_.Span()) {}

MemoryStream::MemoryStream(std::span<const uint8_t> view) : view_(view) {}

MemoryStream::MemoryStream(MemoryStream&& other) noexcept {
  *this = std::move(other);
}

MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept {
  if (this == &other) return *this;
  // The buffer's bytes stay where they are when it moves.
  owned_ = std::move(other.owned_);
  view_ = other.view_;
  pos_ = other.pos_;
  other.owned_.clear();
  other.view_ = {};
  other.pos_ = 0;
  return *this;
}

MemoryStream MemoryStream::FromFile(const std::filesystem::path& path) {
  return MemoryStream(ByteBuffer::FromFile(path));
}

size_t MemoryStream::Read(void* out, size_t count) {
  // With 10 bytes left, a request for 16 copies 10; at the end it returns 0 and leaves out
  // untouched.
  const size_t n = count < Remaining() ? count : Remaining();
  if (n > 0) std::memcpy(out, view_.data() + pos_, n);
  pos_ += n;
  return n;
}

}  // namespace Orvanta::Common
