/*
 * Builds PLY input in memory and turns raw bytes back into typed values for the tests. A chain of
 * calls appends header text and binary values to one growing array, which is then handed out as
 * bytes or as a stream. Only the binary values follow the byte order chosen at construction.
 */
#pragma once
// Small builders for PLY test files: a header text plus values packed in either byte order.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "import/memory_stream.h"
#include "import/ply/ply_types.h"

namespace Orvanta::Common::Testing {

class Bytes {
 public:
  explicit Bytes(bool bigEndian = false) : big_(bigEndian) {}
  Bytes& Text(const std::string& text) {
    data_.insert(data_.end(), text.begin(), text.end());
    return *this;
  }
  template <class T>
  Bytes& Put(T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    // Reversing the copy gives big-endian bytes because the host is taken to be little-endian.
    for (size_t i = 0; i < sizeof(T); ++i) data_.push_back(raw[big_ ? sizeof(T) - 1 - i : i]);
    return *this;
  }
  Bytes& F(float v) { return Put(v); }
  Bytes& D(double v) { return Put(v); }
  Bytes& U8(uint8_t v) { return Put(v); }
  Bytes& U16(uint16_t v) { return Put(v); }
  Bytes& I32(int32_t v) { return Put(v); }
  const std::vector<uint8_t>& Get() const { return data_; }
  std::shared_ptr<MemoryStream> Stream() const { return std::make_shared<MemoryStream>(data_); }

 private:
  bool big_;
  std::vector<uint8_t> data_;
};

inline std::vector<uint8_t> ToBytes(const std::string& text) {
  return {text.begin(), text.end()};
}

template <class T>
std::vector<T> Values(const Buffer& buffer) {
  // Division drops a trailing part of a value; the empty check keeps null pointers out of memcpy.
  std::vector<T> out(buffer.SizeBytes() / sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), buffer.Get().data(), out.size() * sizeof(T));
  return out;
}

template <class T>
std::vector<uint8_t> Pack(const std::vector<T>& values) {
  std::vector<uint8_t> out(values.size() * sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}

}  // namespace Orvanta::Common::Testing
