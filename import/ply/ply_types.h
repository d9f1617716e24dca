#pragma once
// Vocabulary of the PLY library: property types, elements, properties, data buffers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Orvanta::Common {

class MemoryStream;

enum class Type : int32_t {
  INVALID = 0,
  INT8 = 1,
  UINT8 = 2,
  INT16 = 3,
  UINT16 = 4,
  INT32 = 5,
  UINT32 = 6,
  FLOAT32 = 7,
  FLOAT64 = 8,
};

// Data format of a PLY file's body.
enum class PlyFormat { Ascii, BinaryLittleEndian, BinaryBigEndian };

struct PropertyInfo {
  int32_t Stride = 0;  // bytes of one value
  std::string Str;     // name written in a header
};

struct PlyProperty {
  PlyProperty() = default;
  PlyProperty(std::string name, Type type) : Name(std::move(name)), PropertyType(type) {}
  PlyProperty(std::string name, Type listType, Type itemType, std::vector<int32_t> listCounts)
      : Name(std::move(name)),
        PropertyType(itemType),
        IsList(true),
        ListType(listType),
        ListCounts(std::move(listCounts)) {}

  std::string Name;
  Type PropertyType = Type::INVALID;  // of the value, or of each list item
  bool IsList = false;
  Type ListType = Type::INVALID;  // of the item count; INVALID for scalars
  // One item count per row: filled by the counting pass, or given for writing.
  std::vector<int32_t> ListCounts;
};

struct PlyElement {
  PlyElement() = default;
  PlyElement(std::string name, int32_t size) : Name(std::move(name)), Size(size) {}
  // Reads a name and a row count (two words) from the stream.
  explicit PlyElement(MemoryStream& stream);

  std::string Name;
  int32_t Size = 0;  // rows
  std::vector<PlyProperty> Properties;
};

// A holder of one byte array. The array may be owned by the buffer or by another
// object kept alive through `owner` (for example the storage of a result array).
class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::vector<uint8_t> data);
  // Zero-filled.
  explicit Buffer(size_t size);
  // Contents left unset: for storage that is fully overwritten.
  static Buffer Uninitialized(size_t size);
  Buffer(std::shared_ptr<void> owner, uint8_t* data, size_t size)
      : owner_(std::move(owner)), data_(data), size_(size), hasArray_(true) {}

  std::span<uint8_t> Get() { return {data_, size_}; }
  std::span<const uint8_t> Get() const { return {data_, size_}; }
  size_t SizeBytes() const { return size_; }
  bool HasArray() const { return hasArray_; }

 private:
  std::shared_ptr<void> owner_;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool hasArray_ = false;
};

// Takes a group's rows straight from the bytes of a binary file, instead of a buffer:
// for callers that convert values while they unpack them.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // Asked once per read, after the counting pass and before any row, when every row holds
  // the group's values as one contiguous run of `valuesPerRow` values of the group's type.
  // True takes the rows: the group then gets no buffer in this read.
  virtual bool Accept(size_t rows, size_t valuesPerRow, bool bigEndian) = 0;
  // Called once a sink took the rows, before any row arrives, possibly on another thread
  // and beside other sinks. `ranges`: blocks of disjoint ranges may then arrive from
  // several threads at once, so storage must be sized here; otherwise the blocks arrive
  // in row order, one at a time (not necessarily on the reading thread).
  virtual void Prepare(bool ranges) = 0;
  // Rows [firstRow, firstRow + rows), in blocks: `first` is the group's first value in the
  // block's first row, rows are `rowStride` bytes apart, values are in the file's byte
  // order.
  virtual void Rows(const uint8_t* first, size_t rowStride, size_t firstRow, size_t rows) = 0;
  // The read starts over (a guess about the rows was wrong): rows taken so far are void,
  // and Accept is asked again.
  virtual void Drop() = 0;
};

// Result of one request: the values of a group of properties, row by row, in file
// order, little-endian.
struct PlyData {
  Type T = Type::INVALID;
  Common::Buffer Buffer;  // no array until the data is read
  int32_t Count = 0;      // rows of the element
  bool IsList = false;

  // Optional: supplies the group's storage once its size in bytes is known, so that
  // rows can be unpacked straight into a caller's array. A buffer without an array,
  // or a smaller one, falls back to the library's own storage. A read that starts over
  // asks again; what an earlier call lent is then no longer the group's.
  std::function<Common::Buffer(size_t sizeBytes)> Allocate;
  // Optional: told, while the rows are still in cache, that bytes [0, filledEnd) of
  // the buffer hold their final values. filledEnd only grows during one read.
  std::function<void(std::span<uint8_t> buffer, size_t filledEnd)> OnFilled;
  // Optional, not owned: offered the rows before Allocate is asked (see RowSink).
  RowSink* Sink = nullptr;
};

}  // namespace Orvanta::Common
