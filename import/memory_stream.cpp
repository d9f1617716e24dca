#include "import/memory_stream.h"

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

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
  view_ = ownsView ? std::span<const uint8_t>(owned_.data(), size) : other.view_;
  pos_ = other.pos_;
  other.owned_.clear();
  other.view_ = {};
  other.pos_ = 0;
  return *this;
}

MemoryStream MemoryStream::FromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::runtime_error("cannot read " + path.string());
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return MemoryStream(std::move(bytes));
}

size_t MemoryStream::Read(void* out, size_t count) {
  const size_t n = count < Remaining() ? count : Remaining();
  if (n > 0) std::memcpy(out, view_.data() + pos_, n);
  pos_ += n;
  return n;
}

}  // namespace Orvanta::Common
