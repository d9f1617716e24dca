// Writing side of PlyFileImpl: registering groups and writing ASCII or binary bodies.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>
#include <utility>

#include "import/import_error.h"
#include "import/ply/ply_file_impl.h"
#include "import/ply/ply_helper.h"

namespace Orvanta::Common {
namespace {

// Write hands its text to the stream once 1,048,576 bytes have gathered. The test comes after a
// complete row, so the text can exceed this by up to one row.
constexpr size_t kFlushBytes = 1 << 20;

[[noreturn]] void ThrowShort(const PlyElement& element, const PlyProperty& property) {
  throw PlyError("data of '" + element.Name + "." + property.Name +
                 "' is shorter than its rows need");
}

// Tests the upper bound only, since Write refuses negative counts itself. A UINT8 count of 255
// passes and 256 does not; a 32-bit type holds any int32_t.
bool CountFits(Type listType, int32_t count) {
  switch (listType) {
    case Type::INT8:
    case Type::UINT8:
      return count <= 0xFF;
    case Type::INT16:
    case Type::UINT16:
      return count <= 0xFFFF;
    case Type::INT32:
    case Type::UINT32:
      return true;
    default:
      return false;
  }
}

template <class T>
void AppendNumber(std::string& out, const uint8_t* src) {
  // Copied rather than cast, because src points into a byte array and need not be aligned for T.
  T value;
  std::memcpy(&value, src, sizeof(T));
  // The longest shortest-form double takes 24 characters, so 64 always suffice and ec needs no
  // test.
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof(text), value);
  out.append(text, end);
}

void AppendAsciiValue(std::string& out, Type type, const uint8_t* src) {
  switch (type) {
    case Type::INT8:
    case Type::UINT8:
      AppendNumber<uint8_t>(out, src);
      break;
    case Type::INT16:
      AppendNumber<int16_t>(out, src);
      break;
    case Type::UINT16:
      AppendNumber<uint16_t>(out, src);
      break;
    case Type::INT32:
      AppendNumber<int32_t>(out, src);
      break;
    case Type::UINT32:
      AppendNumber<uint32_t>(out, src);
      break;
    case Type::FLOAT32:
      AppendNumber<float>(out, src);  // shortest text that reads back to the same value
      break;
    case Type::FLOAT64:
      AppendNumber<double>(out, src);
      break;
    default:
      throw PlyError("invalid ply property");
  }
  // The separator follows each value, the last of a row included, so a row of 1 and 2 is written
  // as "1 2 " and a newline.
  out.push_back(' ');
}

// Appends the bytes with each group of `width` reversed: 01 02 03 04 at width 4 becomes 04 03 02
// 01. A width of 0 or 1 means a plain copy, which Write uses for little-endian output.
void AppendSwapped(std::string& out, const uint8_t* src, size_t bytes, int width) {
  if (width <= 1) {
    out.append(reinterpret_cast<const char*>(src), bytes);
    return;
  }
  // The old length is taken before the resize, and the pointer after it, because growing the
  // string may move its storage.
  const size_t at = out.size();
  out.resize(at + bytes);
  char* dst = out.data() + at;
  for (size_t k = 0; k + static_cast<size_t>(width) <= bytes; k += static_cast<size_t>(width)) {
    for (int b = 0; b < width; ++b)
      dst[k + static_cast<size_t>(b)] =
          static_cast<char>(src[k + static_cast<size_t>(width - 1 - b)]);
  }
}

}  // namespace

// Stores one array for all the keys. Its values must be interleaved row by row in the order of
// propertyKeys, since Write takes them from a single cursor. For lists, each property receives its
// own copy of listCounts.
void PlyFileImpl::AddPropertiesToElement(const std::string& elementKey,
                                         const std::vector<std::string>& propertyKeys, Type type,
                                         int32_t count, std::vector<uint8_t> data, Type listType,
                                         std::vector<int32_t> listCounts) {
  auto helper = std::make_shared<ParsingHelper>();
  helper->Data = std::make_shared<PlyData>();
  helper->Data->Count = count;
  helper->Data->T = type;
  helper->Data->IsList = listType != Type::INVALID;
  helper->Data->Buffer = Buffer(std::move(data));

  int32_t index = PlyHelper::FindElement(elementKey, _elements);
  if (index < 0) {
    // `count` sets the number of rows only for a new element; one that exists keeps its Size.
    _elements.emplace_back(elementKey, count);
    index = static_cast<int32_t>(_elements.size() - 1);
  }
  // Bound after the possible emplace_back, which can move the elements and would leave an earlier
  // reference dangling.
  PlyElement& element = _elements[static_cast<size_t>(index)];
  for (const std::string& key : propertyKeys) {
    RegisterKey(PlyHelper::HashFnv1a(element.Name + key), helper);
    if (listType != Type::INVALID) {
      element.Properties.emplace_back(key, listType, type, listCounts);
    } else {
      element.Properties.emplace_back(key, type);
    }
  }
}

void PlyFileImpl::Write(std::ostream& output, PlyFormat format) {
  // Cursors live in the helpers and outlast a call, so they go back to the start for a second
  // Write to produce the data again.
  for (const auto& [key, helper] : _userData) helper->Cursor.ByteOffset = 0;
  IsBinary = format != PlyFormat::Ascii;
  IsBigEndian = format == PlyFormat::BinaryBigEndian;
  std::string out;
  WriteHeader(out);
  auto flush = [&] {
    output.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
  };

  const auto lookups = MakePropertyLookupTable();
  for (size_t e = 0; e < _elements.size(); ++e) {
    const PlyElement& element = _elements[e];
    const auto& lk = lookups[e];
    for (int32_t r = 0; r < element.Size; ++r) {
      for (size_t i = 0; i < element.Properties.size(); ++i) {
        if (lk[i].Skip) continue;
        const PlyProperty& property = element.Properties[i];
        ParsingHelper& helper = *lk[i].Helper;
        const std::span<const uint8_t> buffer = std::as_const(helper.Data->Buffer).Get();
        const size_t stride = static_cast<size_t>(lk[i].PropStride);
        // Checked for both formats: AppendAsciiValue would reject the type by itself, but the
        // binary branch copies bytes without looking at it.
        if (property.PropertyType == Type::INVALID) throw PlyError("invalid ply property");
        size_t values = 1;
        if (property.IsList) {
          if (static_cast<size_t>(r) >= property.ListCounts.size()) {
            throw PlyError("list counts of '" + element.Name + "." + property.Name +
                           "' do not cover every row");
          }
          const int32_t count = property.ListCounts[static_cast<size_t>(r)];
          // Text has no count width, so ASCII output refuses only negative counts.
          if (count < 0 || (IsBinary && !CountFits(property.ListType, count))) {
            throw PlyError("list count " + std::to_string(count) + " of '" + element.Name + "." +
                           property.Name + "' does not fit its count type");
          }
          values = static_cast<size_t>(count);
          if (IsBinary) {
            const uint32_t value = static_cast<uint32_t>(count);
            const size_t width = static_cast<size_t>(lk[i].ListStride);
            for (size_t b = 0; b < width; ++b) {
              // Builds the count byte by byte: 300 is 0x012C, so a UINT16 count gives 2C 01 in
              // little-endian and 01 2C in big-endian.
              const size_t shift = IsBigEndian ? 8 * (width - 1 - b) : 8 * b;
              out.push_back(static_cast<char>((value >> shift) & 0xFF));
            }
          } else {
            out += std::to_string(count);
            out.push_back(' ');
          }
        }
        const size_t bytes = values * stride;
        const size_t at = static_cast<size_t>(helper.Cursor.ByteOffset);
        // The cursor is capped at the buffer size to keep the unsigned subtraction from wrapping.
        // With 10 bytes and the cursor at 8, 2 remain, so a 4-byte value throws.
        if (bytes > buffer.size() - std::min(at, buffer.size())) ThrowShort(element, property);
        const uint8_t* src = buffer.data() + at;
        if (IsBinary) {
          AppendSwapped(out, src, bytes, IsBigEndian ? static_cast<int>(stride) : 0);
        } else {
          for (size_t k = 0; k < values; ++k)
            AppendAsciiValue(out, property.PropertyType, src + k * stride);
        }
        // The cursor belongs to the group, not to the property: for x, y and z as FLOAT32 it moves
        // through 0, 4 and 8, and the next row starts at 12. An empty list leaves it in place.
        helper.Cursor.ByteOffset += static_cast<int64_t>(bytes);
      }
      if (!IsBinary) out.push_back('\n');
      if (out.size() >= kFlushBytes) flush();
    }
  }
  flush();
  output.flush();
}

}  // namespace Orvanta::Common
