// Data side of PlyFileImpl: requests, the counting and filling passes, byte order.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>

#include "core/parallel/parallel.h"
#include "import/ascii_number.h"
#include "import/import_error.h"
#include "import/memory_stream.h"
#include "import/ply/ply_file_impl.h"
#include "import/ply/ply_helper.h"

namespace Orvanta::Common {

// Parsed text values are stored with memcpy in the host's byte order, and binary values are
// swapped only when the file is big-endian. Both give little-endian buffers only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "buffers hold little-endian values");

namespace {

// Rows are unpacked in blocks of about this many source bytes, so each block is read
// from memory once for all groups and handed to OnFilled while it is in cache.
constexpr size_t kBlockBytes = 32 * 1024;
// Row-by-row walks report to OnFilled once per this many rows, and once more at the end of the
// element.
constexpr size_t kNotifyRows = 4096;
// Text elements of at least twice this many rows are parsed in pieces of this many.
constexpr size_t kMarkRows = 2048;
// Elements of at least this many bytes are shared out among the import threads.
constexpr size_t kParallelBytes = 128 * 1024;
// Elements of at least this many bytes go to their sinks in ranges of rows.
constexpr uint64_t kRangesBytes = 4 * 1024 * 1024;

// Reverses the bytes of one value. Going through a local with memcpy allows unaligned addresses
// and also dst == src, which the in-place swap in ReadPasses uses. Any W other than 2 or 4 takes
// the eight-byte branch.
template <int W>
inline void SwapValue(uint8_t* dst, const uint8_t* src) {
  if constexpr (W == 2) {
    uint16_t v;
    std::memcpy(&v, src, 2);
    // The shifts are done in int, so the cast drops the bits above 16: 0x1234 becomes 0x3412.
    v = static_cast<uint16_t>((v >> 8) | (v << 8));
    std::memcpy(dst, &v, 2);
  } else if constexpr (W == 4) {
    uint32_t v;
    std::memcpy(&v, src, 4);
    v = __builtin_bswap32(v);
    std::memcpy(dst, &v, 4);
  } else {
    uint64_t v;
    std::memcpy(&v, src, 8);
    v = __builtin_bswap64(v);
    std::memcpy(dst, &v, 8);
  }
}

// Copies `len` bytes (whole values of `width` bytes, swapped when swap is set).
template <int W>
inline void CopySwapped(uint8_t* dst, const uint8_t* src, size_t len) {
  // A remainder shorter than W is left out: with len 10 and W 4 only the first 8 bytes are
  // written.
  for (size_t k = 0; k + W <= len; k += W) SwapValue<W>(dst + k, src + k);
}

// Widths other than 2, 4 and 8 mean a plain copy, so callers pass 0 when nothing is to be swapped.
// That plain copy is a memcpy and must not be given overlapping ranges.
inline void CopyValues(uint8_t* dst, const uint8_t* src, size_t len, int swapWidth) {
  switch (swapWidth) {
    case 2:
      CopySwapped<2>(dst, src, len);
      break;
    case 4:
      CopySwapped<4>(dst, src, len);
      break;
    case 8:
      CopySwapped<8>(dst, src, len);
      break;
    default:
      // The test keeps memcpy from being called with the pointers of an empty list or buffer,
      // which may be null.
      if (len > 0) std::memcpy(dst, src, len);
  }
}

// With L known at compile time the memcpy can become a few loads and stores instead of a library
// call per row.
template <size_t L>
void GatherFixed(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride,
                 size_t rows) {
  for (size_t r = 0; r < rows; ++r) {
    std::memcpy(dst, src, L);
    src += srcStride;
    dst += dstStride;
  }
}

// L has to be a multiple of W, as the inner loop steps by W until it reaches L. A row of three
// big-endian floats uses L 12 and W 4, which gives three swaps.
template <size_t L, int W>
void GatherFixedSwapped(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride,
                        size_t rows) {
  for (size_t r = 0; r < rows; ++r) {
    for (size_t k = 0; k < L; k += W) SwapValue<W>(dst + k, src + k);
    src += srcStride;
    dst += dstStride;
  }
}

// One strided copy: `len` bytes of each of `rows` rows.
void Gather(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, size_t len,
            size_t rows, int swapWidth) {
  if (swapWidth <= 1) {
    // Without gaps in source and destination all rows are one block. This happens when a group
    // takes every property of the element: 1000 rows of x, y, z floats are one copy of 12000
    // bytes.
    if (len == srcStride && len == dstStride) {
      std::memcpy(dst, src, len * rows);
      return;
    }
    switch (len) {
      case 1:
        return GatherFixed<1>(src, srcStride, dst, dstStride, rows);
      case 2:
        return GatherFixed<2>(src, srcStride, dst, dstStride, rows);
      case 3:
        return GatherFixed<3>(src, srcStride, dst, dstStride, rows);
      case 4:
        return GatherFixed<4>(src, srcStride, dst, dstStride, rows);
      case 8:
        return GatherFixed<8>(src, srcStride, dst, dstStride, rows);
      case 12:
        return GatherFixed<12>(src, srcStride, dst, dstStride, rows);
      case 16:
        return GatherFixed<16>(src, srcStride, dst, dstStride, rows);
      case 24:
        return GatherFixed<24>(src, srcStride, dst, dstStride, rows);
      // Lengths without a loop of their own cost a memcpy of variable size per row, but the result
      // is the same.
      default:
        for (size_t r = 0; r < rows; ++r)
          std::memcpy(dst + r * dstStride, src + r * srcStride, len);
        return;
    }
  }
  if (swapWidth == 4) {
    switch (len) {
      case 4:
        return GatherFixedSwapped<4, 4>(src, srcStride, dst, dstStride, rows);
      case 8:
        return GatherFixedSwapped<8, 4>(src, srcStride, dst, dstStride, rows);
      case 12:
        return GatherFixedSwapped<12, 4>(src, srcStride, dst, dstStride, rows);
      case 16:
        return GatherFixedSwapped<16, 4>(src, srcStride, dst, dstStride, rows);
      default:
        // Other lengths leave the switch and reach the CopyValues loop at the end.
        break;
    }
  } else if (swapWidth == 8 && len == 24) {
    return GatherFixedSwapped<24, 8>(src, srcStride, dst, dstStride, rows);
  }
  // Handles each swap not matched above, for example two-byte values, or a single eight-byte value
  // per row.
  for (size_t r = 0; r < rows; ++r) {
    CopyValues(dst + r * dstStride, src + r * srcStride, len, swapWidth);
  }
}

// Multiplies and stops at the largest uint64_t, so a huge row count from a header cannot wrap to a
// small product that would pass a size check. With a = 2^40 and b = 2^30 the limit for b is 2^24 -
// 1, so the maximum is returned. The test for zero guards the division.
uint64_t SatMul(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) {
    return std::numeric_limits<uint64_t>::max();
  }
  return a * b;
}

// A negative size in the header counts as no rows, which keeps the cast to size_t from producing
// an enormous number.
size_t RowsOf(const PlyElement& element) {
  return element.Size > 0 ? static_cast<size_t>(element.Size) : 0;
}

// The row in the message is zero-based, so the last row of an element of 10 is reported as row 9
// of 10.
[[noreturn]] void ThrowTruncated(const PlyElement& element, size_t row) {
  throw TruncatedDataError("ply data ends early: element '" + element.Name + "' row " +
                           std::to_string(row) + " of " + std::to_string(element.Size) +
                           " is incomplete");
}

// Raised as corrupt data rather than truncated data, since the count itself was read completely.
// As in ThrowTruncated, the row is zero-based.
[[noreturn]] void ThrowNegativeCount(const PlyElement& element, const PlyProperty& property,
                                     size_t row, int64_t count) {
  throw CorruptDataError("ply list count is negative: " + std::to_string(count) + " in '" +
                         element.Name + "." + property.Name + "' row " + std::to_string(row));
}

// True when the count byte of each of `rows` rows, `rowBytes` apart, is `expected`.
bool SameCounts(const uint8_t* counts, size_t rowBytes, size_t rows, unsigned expected) {
  // The check stops only between stretches of 1024 rows. Inside a stretch there is no branch on
  // the data, which lets the inner loop run fast in the usual case of equal counts.
  for (size_t r0 = 0; r0 < rows; r0 += 1024) {
    const size_t r1 = std::min(rows, r0 + 1024);
    unsigned diff = 0;
    // XOR leaves a nonzero value for a differing count and OR keeps it: with 3 expected, a count
    // of 4 gives 4 ^ 3 = 7, and diff stays nonzero to the end of the stretch.
    for (size_t r = r0; r < r1; ++r) diff |= counts[r * rowBytes] ^ expected;
    if (diff != 0) return false;
  }
  return true;
}

// The filling pass met a list row whose count differs from the first row's.
struct UniformGuessFailed {};

// --- ASCII tokens -----------------------------------------------------------------------

struct SeparatorTable {
  // Indexed by the unsigned value of a byte. The separators set here must stay the same as those
  // in SeparatorBits, because SkipTokens uses both on the same text. A tab is not among them and
  // therefore counts as part of a token.
  bool sep[256] = {};
  constexpr SeparatorTable() {
    sep[static_cast<unsigned char>(' ')] = true;
    sep[static_cast<unsigned char>('\n')] = true;
    sep[static_cast<unsigned char>('\r')] = true;
  }
};
constexpr SeparatorTable kSeparators;

inline bool IsSep(char c) {
  // Plain char may be signed; without the cast a byte above 127 would give a negative index.
  return kSeparators.sep[static_cast<unsigned char>(c)];
}

// A position in text that is neither owned nor null-terminated, so each loop tests p against end
// before it reads a character.
struct TokenCursor {
  const char* p;
  const char* end;

  // Moves to the next token's first character; false at the end of the text.
  bool Next() {
    while (p != end && IsSep(*p)) ++p;
    return p != end;
  }
  // Does nothing when p stands on a separator, so callers go to a token with Next first.
  void SkipToken() {
    while (p != end && !IsSep(*p)) ++p;
  }
  // Returns the token at p for error messages without moving the cursor.
  std::string_view CurrentToken() const {
    const char* q = p;
    while (q != end && !IsSep(*q)) ++q;
    const size_t n = static_cast<size_t>(q - p);
    // Cut to 40 characters, so binary junk or a very long token does not flood the message.
    return {p, n > 40 ? 40 : n};
  }
};

// Reads one number and leaves the cursor directly behind it. The cursor moves only after the
// number was accepted, so that on a failure CurrentToken still sees the whole bad token. Running
// out of text is reported as truncation and not as a bad value.
template <class T>
inline T ParseToken(TokenCursor& tokens, const PlyElement& element, size_t row, const char* what) {
  if (!tokens.Next()) ThrowTruncated(element, row);
  T value{};
  const char* q = AsciiNumber::ParsePrefix(tokens.p, tokens.end, value);
  // The number must reach the end of its token; if parsing stops at the 'a' of "12abc", the token
  // is refused. The comparison with the end comes first because q may not be read there.
  if (q == nullptr || (q != tokens.end && !IsSep(*q))) {
    throw FormatError("ply value is not a valid " + std::string(what) + ": '" +
                      std::string(tokens.CurrentToken()) + "' in element '" + element.Name +
                      "' row " + std::to_string(row));
  }
  tokens.p = q;
  return value;
}

template <class T>
inline void ParseStore(TokenCursor& tokens, uint8_t* dst, const PlyElement& element, size_t row,
                       const char* what) {
  const T value = ParseToken<T>(tokens, element, row, what);
  // The destination lies at an arbitrary byte offset in the group's buffer, so the value is copied
  // rather than stored through a T pointer.
  std::memcpy(dst, &value, sizeof(T));
}

// Parses one value of `type` to dst (little-endian, Stride(type) bytes).
inline void ParseValue(Type type, TokenCursor& tokens, uint8_t* dst, const PlyElement& element,
                       size_t row) {
  switch (type) {
    case Type::INT8:
    case Type::UINT8:
      return ParseStore<uint8_t>(tokens, dst, element, row, "uchar");
    case Type::INT16:
      return ParseStore<int16_t>(tokens, dst, element, row, "short");
    case Type::UINT16:
      return ParseStore<uint16_t>(tokens, dst, element, row, "ushort");
    case Type::INT32:
      return ParseStore<int32_t>(tokens, dst, element, row, "int");
    case Type::UINT32:
      return ParseStore<uint32_t>(tokens, dst, element, row, "uint");
    case Type::FLOAT32:
      return ParseStore<float>(tokens, dst, element, row, "float");
    case Type::FLOAT64:
      return ParseStore<double>(tokens, dst, element, row, "double");
    default:
      // CheckDataFits tests property types for binary files only, so for text a type outside the
      // cases above is stopped here.
      throw PlyError("invalid ply property");
  }
}

// Separator bits of 16 bytes (bit i = byte i is ' ', '\n' or '\r').
inline unsigned SeparatorBits(const char* p) {
  using C16 = char __attribute__((vector_size(16)));
  // Compiler vector extension: each comparison yields 0 or -1 per byte lane. The caller must
  // guarantee 16 readable bytes at p.
  C16 v;
  std::memcpy(&v, p, 16);
  const C16 sep = (v == ' ') | (v == '\n') | (v == '\r');
  unsigned bits = 0;
  // Keeps one bit per lane and moves it to the lane's position, so a block starting with "ab cd"
  // has bit 2 set for its first separator.
  for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(sep[i] & 1) << i;
  return bits;
}

// Moves past `count` tokens. The cursor stands at a separator or a token's start; whole
// blocks of 16 bytes are skipped by counting the token starts in them.
void SkipTokens(TokenCursor& tokens, int64_t count, const PlyElement& element, size_t row) {
  // Carried from block to block, so that a token crossing a block border is counted once, in the
  // block where it starts.
  bool inToken = false;  // the last byte before p belongs to a token
  while (count > 0 && tokens.end - tokens.p >= 16) {
    const unsigned word = ~SeparatorBits(tokens.p) & 0xFFFFu;  // token bytes
    // A start is a token byte whose predecessor is no token byte. For "ab cd" followed by
    // separators, word is 11011 in binary, and removing the bits of word << 1 leaves 01001: two
    // starts, at bytes 0 and 3. When the previous block ended inside a token, bit 0 is no start
    // either.
    const unsigned starts = word & ~((word << 1) | (inToken ? 1u : 0u));
    const int n = std::popcount(starts);
    // Strictly fewer starts than wanted means the last token to skip begins in a later block. With
    // n equal to count it begins in this one, and its end must be found below.
    if (n < count) {
      count -= n;
      inToken = (word >> 15) & 1u;
      tokens.p += 16;
      continue;
    }
    // The count-th start in this block: clear the starts before it.
    unsigned rest = starts;
    // Each rest &= rest - 1 clears the lowest set bit, so after count - 1 rounds the lowest bit
    // left is the wanted start.
    for (int64_t k = 1; k < count; ++k) rest &= rest - 1;
    const int at = std::countr_zero(rest);
    // (2u << at) - 1 covers bits 0 to at. For at = 3 it is 15, so only separators from byte 4 on
    // remain; for at = 15 it covers the whole block and nothing remains.
    const unsigned after = ~word & 0xFFFFu & ~((2u << at) - 1u);  // separators after it
    if (after != 0) {
      // The first separator behind the start is where the token ends, and the cursor stops on it.
      tokens.p += std::countr_zero(after);
    } else {
      // The token fills the rest of the block, so its end is looked for byte by byte from the next
      // block on.
      tokens.p += 16;
      tokens.SkipToken();
    }
    return;
  }
  // Fewer than 16 bytes are left here. Without this step the remainder of a token that began in
  // the last block would be taken for a new token.
  if (count > 0 && inToken) {
    tokens.SkipToken();  // the token running into the tail was counted already
  }
  for (int64_t k = 0; k < count; ++k) {
    // A caller that skips several rows at once gets the row it passed in, not the row where the
    // text ended; ParseDataAscii repeats the stretch row by row for that reason.
    if (!tokens.Next()) ThrowTruncated(element, row);
    tokens.SkipToken();
  }
}

}  // namespace

// --- Requests -----------------------------------------------------------------------------

void PlyFileImpl::RegisterKey(uint32_t key, const std::shared_ptr<ParsingHelper>& helper) {
  // The key is a hash of element and property name, so asking for the same property twice, in one
  // request or in two, ends here.
  if (FindHelper(key) != nullptr) {
    throw DuplicateKeyError("An item with the same key has already been added. Key: " +
                            std::to_string(key));
  }
  _userData.emplace_back(key, helper);
}

// Returns a plain pointer to a helper that _userData keeps alive, or null for a property nobody
// requested. The search is linear, which is why the passes look helpers up once per property in a
// table and not once per row.
PlyFileImpl::ParsingHelper* PlyFileImpl::FindHelper(uint32_t key) const {
  for (const auto& [k, helper] : _userData) {
    if (k == key) return helper.get();
  }
  return nullptr;
}

// Registers one group: all named properties share a single helper and hence a single buffer, in
// which their values follow each other row by row in file order, not in the order of propertyKeys.
// The returned PlyData is filled later by Read. The names are checked before anything is
// registered.
std::shared_ptr<PlyData> PlyFileImpl::RequestPropertiesFromElement(
    const std::string& elementKey, const std::vector<std::string>& propertyKeys,
    int32_t listSizeHint) {
  if (_elements.empty()) throw PlyError("header had no elements defined. malformed file?");
  if (elementKey.empty()) throw PlyError("`elementKey` argument is empty");
  if (propertyKeys.empty()) throw PlyError("`propertyKeys` argument is empty");
  const int32_t elementIndex = PlyHelper::FindElement(elementKey, _elements);
  if (elementIndex < 0) {
    throw PlyError("the element key was not found in the header: " + elementKey);
  }
  const PlyElement& element = _elements[static_cast<size_t>(elementIndex)];

  auto helper = std::make_shared<ParsingHelper>();
  helper->Data = std::make_shared<PlyData>();
  helper->Data->Count = element.Size;
  // Zero asks for a counting pass, which then sizes the buffers of all groups. Any other value
  // lets the read skip that pass if no other group has a zero hint.
  helper->ListSizeHint = listSizeHint;

  std::string missing;
  for (const std::string& key : propertyKeys) {
    // Collects each unknown name first, so one error lists them all.
    if (PlyHelper::FindProperty(key, element.Properties) < 0) missing += key + ", ";
  }
  if (!missing.empty()) {
    throw PlyError("the following property keys were not found in the header: " + missing);
  }
  bool sameType = true;
  Type first = Type::INVALID;
  for (size_t i = 0; i < propertyKeys.size(); ++i) {
    const PlyProperty& property = element.Properties[static_cast<size_t>(
        PlyHelper::FindProperty(propertyKeys[i], element.Properties))];
    // Overwritten for each key. The check after the loop makes sure that T, taken from the last
    // property, holds for the others too.
    helper->Data->T = property.PropertyType;
    helper->Data->IsList = property.IsList;
    if (i == 0) first = property.PropertyType;
    if (property.PropertyType != first) sameType = false;
    RegisterKey(PlyHelper::HashFnv1a(element.Name + property.Name), helper);
  }
  if (!sameType) throw PlyError("all requested properties must share the same type.");
  return helper->Data;
}

// Builds a table indexed like _elements and their Properties, so that the row loops need no
// hashing or searching. It depends only on the header and on _userData, so the passes of one read
// that build it anew get the same result.
std::vector<std::vector<PlyFileImpl::PropertyLookup>> PlyFileImpl::MakePropertyLookupTable() {
  std::vector<std::vector<PropertyLookup>> table;
  table.reserve(_elements.size());
  // Properties are found by element and property name, so elements that share a name
  // would feed one group with rows of different layouts: only the first of them does.
  std::vector<std::pair<const ParsingHelper*, size_t>> feeder;  // group, its element
  for (size_t e = 0; e < _elements.size(); ++e) {
    const PlyElement& element = _elements[e];
    std::vector<PropertyLookup> lookups;
    lookups.reserve(element.Properties.size());
    for (const PlyProperty& property : element.Properties) {
      PropertyLookup lookup;
      lookup.Helper = FindHelper(PlyHelper::HashFnv1a(element.Name + property.Name));
      if (lookup.Helper != nullptr) {
        // Looks for the element that already feeds this group; several properties of that same
        // element may feed it together.
        const auto it = std::find_if(feeder.begin(), feeder.end(),
                                     [&](const auto& f) { return f.first == lookup.Helper; });
        if (it == feeder.end()) {
          feeder.emplace_back(lookup.Helper, e);
        } else if (it->second != e) {
          // The property is treated as not requested: its bytes are still walked over to find the
          // next element, but nothing is copied. This also means that a group's buffer belongs to
          // one element only, which the filling pass relies on.
          lookup.Helper = nullptr;
        }
      }
      lookup.Skip = lookup.Helper == nullptr;
      lookup.PropStride = PlyHelper::Stride(property.PropertyType);
      if (property.IsList) lookup.ListStride = PlyHelper::Stride(property.ListType);
      lookups.push_back(lookup);
    }
    table.push_back(std::move(lookups));
  }
  return table;
}

// --- Read ---------------------------------------------------------------------------------

void PlyFileImpl::CheckDataFits(const MemoryStream& stream) const {
  // Compares the smallest size the announced rows can have with what is left in the stream. It
  // runs before any buffer is allocated, so a header with an absurd row count fails here and not
  // in an allocation.
  const uint64_t remaining = stream.Remaining();
  uint64_t needed = 0;
  for (const PlyElement& element : _elements) {
    const size_t rows = RowsOf(element);
    if (rows == 0 || element.Properties.empty()) continue;
    uint64_t minRow = 0;
    for (const PlyProperty& property : element.Properties) {
      if (!IsBinary) {
        ++minRow;  // one token at least
        continue;
      }
      if (property.PropertyType == Type::INVALID ||
          (property.IsList && property.ListType == Type::INVALID)) {
        throw PlyError("invalid ply property");
      }
      // Counts are read as integers in the binary pass, where the bits of a float would give a
      // meaningless length.
      if (property.IsList &&
          (property.ListType == Type::FLOAT32 || property.ListType == Type::FLOAT64)) {
        throw CorruptDataError("ply list count of '" + element.Name + "." + property.Name +
                               "' has a floating-point type");
      }
      // A list contributes only its count, because it may have no items. The sum is thus a lower
      // bound, and the passes still check the bounds of each list.
      minRow += static_cast<uint64_t>(
          PlyHelper::Stride(property.IsList ? property.ListType : property.PropertyType));
    }
    // Text needs a separator between tokens: n tokens take at least 2n - 1 bytes.
    needed += SatMul(rows, IsBinary ? minRow : 2 * minRow);
    // Comparing 2n with remaining + 1 is the same as comparing 2n - 1 with remaining. The text "1
    // 2 3" has 3 tokens in 5 bytes: 6 against 6, so it fits. Testing after each element lets the
    // error name the first one that does not fit.
    if (needed > (IsBinary ? remaining : remaining + 1)) {
      throw TruncatedDataError("ply header announces more data than the file holds: element '" +
                               element.Name + "' has " + std::to_string(element.Size) +
                               " rows but only " + std::to_string(remaining) +
                               " bytes of data remain");
    }
  }
}

// Tells the group's owner how many bytes from the start of the buffer are filled. In a big-endian
// file a group that is not Uniform is still in file order while it is being filled, so no partial
// report is made for it.
void PlyFileImpl::NotifyFilled(ParsingHelper& helper) const {
  PlyData& data = *helper.Data;
  if (data.OnFilled && (helper.Uniform || !IsBigEndian)) {
    data.OnFilled(data.Buffer.Get(), static_cast<size_t>(helper.Cursor.ByteOffset));
  }
}

void PlyFileImpl::Read(MemoryStream& stream) {
  // Lists of one-byte counts are taken as uniform when the first row's count fits the
  // data; the filling pass checks each row as it copies it, and a file that differs is
  // read again with every row checked before anything is copied.
  // A wrong guess can also place a later element wrongly and fail it.
  const auto again = [&] {
    // What the sinks took under the guess is void.
    for (const auto& [key, helper] : _userData) {
      if (helper->Sunk) helper->Data->Sink->Drop();
    }
    ReadPasses(stream, false);
  };
  try {
    // ParseDataBinary moves the stream only as its last step, and the counting pass sets it back
    // to its start, so after a failed filling pass a second attempt begins at the same byte.
    ReadPasses(stream, true);
  } catch (const UniformGuessFailed&) {
    again();
  } catch (const ImportError&) {
    // Without a guess the error comes from the data itself, and a second read would only repeat
    // it.
    if (!_guessed) throw;
    again();
  }
}

// Runs one complete attempt: check the size, reset the groups, count, offer rows to sinks,
// allocate, fill, then trim and report. The order matters, since sinks for lists need the counts
// and a group taken by a sink gets no buffer. With guessUniform set, equal list counts are assumed
// in the counting pass and verified while filling.
void PlyFileImpl::ReadPasses(MemoryStream& stream, bool guessUniform) {
  _guessUniform = guessUniform;
  _guessed = false;
  CheckDataFits(stream);
  // One group with a zero hint is enough to count for all of them, and then the hints of the
  // others are not used for sizing.
  bool counting = _userData.empty();
  for (const auto& entry : _userData) {
    if (entry.second->ListSizeHint == 0) counting = true;
  }
  // Reset per-read state; a group swaps in place only if all its values share T's size.
  for (const auto& [key, helper] : _userData) {
    helper->Cursor = PlyDataCursor{};
    helper->Uniform = true;
    helper->Growable = false;
    helper->Grown = false;
    helper->Sunk = false;
    helper->ByRanges = false;
    helper->SizeLater = false;
  }
  const auto lookups = MakePropertyLookupTable();
  for (size_t e = 0; e < _elements.size(); ++e) {
    for (size_t p = 0; p < _elements[e].Properties.size(); ++p) {
      const PropertyLookup& lookup = lookups[e][p];
      if (lookup.Skip) continue;
      if (lookup.PropStride != PlyHelper::Stride(lookup.Helper->Data->T)) {
        // The copies then leave the group's bytes unswapped, and NotifyFilled holds back reports
        // for a big-endian file.
        lookup.Helper->Uniform = false;
      }
      // The counting pass appends to these lists, so leftovers of an earlier attempt must go
      // first. Without a counting pass they are left alone.
      if (counting) _elements[e].Properties[p].ListCounts.clear();
    }
  }

  // -1 stands for "no common count known"; zero is a valid common count, for an element whose
  // lists are all empty.
  _uniformListCount.assign(_elements.size(), -1);
  _asciiMarks.assign(_elements.size(), {});
  // Clears the per-read tables on every way out, exceptions included. The marks point into the
  // text of the stream and the pending counts into _elements, so neither should outlive the read.
  struct ForgetCounts {
    std::vector<int>& counts;
    std::vector<std::vector<AsciiMark>>& marks;
    std::vector<PendingCounts>& pending;
    ~ForgetCounts() {
      counts.clear();
      marks.clear();
      pending.clear();
    }
  } forget{_uniformListCount, _asciiMarks, _pendingCounts};
  if (counting) {
    if (IsBinary) {
      ParseDataBinary(stream, true);
    } else {
      ParseDataAscii(stream, true);
    }
  }

  // Placed after counting, whose uniform counts decide about list elements, and before allocation,
  // which passes over sunk groups. Text is not offered, as its values have to be parsed first.
  if (IsBinary) OfferRowSinks();

  // One buffer per group, at its exact size after counting, else from the hint (capped
  // by what the data could ever hold, and grown if the data needs more).
  const uint64_t remaining = stream.Remaining();
  // For text, n bytes hold at most (n + 1) / 2 tokens, and a token becomes at most 8 bytes: 9
  // bytes of text can give 5 values and 40 bytes. This keeps a large hint from asking for far more
  // memory than the file could fill.
  const uint64_t dataBound = IsBinary ? remaining : 8 * ((remaining + 1) / 2);
  for (const auto& [key, helper] : _userData) {
    PlyData& data = *helper->Data;
    // A group that already has an array keeps it, with Growable still false, so an array that is
    // too small ends in an error. As _userData has an entry per property, this also passes over a
    // group allocated through an earlier entry.
    if (data.Buffer.HasArray() || helper->Sunk) continue;
    uint64_t size;
    if (counting) {
      size = static_cast<uint64_t>(helper->Cursor.TotalSizeBytes);
    } else {
      size_t entries = 0;
      for (const auto& other : _userData) {
        // Counts how many properties feed this group, as each of them has its own entry with the
        // same Data.
        if (other.second->Data == helper->Data) ++entries;
      }
      const uint64_t rows = data.Count > 0 ? static_cast<uint64_t>(data.Count) : 0;
      // A negative hint counts as zero items per row; the buffer then starts empty and grows as
      // rows arrive.
      const uint64_t perRow =
          data.IsList ? static_cast<uint64_t>(std::max(helper->ListSizeHint, 0)) : 1;
      // For x, y, z floats in 1000 rows this is 1 * 1000 * 4 * 3 = 12000 bytes. A list of
      // four-byte indices with hint 3 over 1000 rows gives 3 * 1000 * 4 * 1 = 12000 as well.
      size = SatMul(SatMul(SatMul(perRow, rows), static_cast<uint64_t>(PlyHelper::Stride(data.T))),
                    entries);
      size = std::min(size, dataBound);
      helper->Growable = true;
    }
    if (data.Allocate) {
      Buffer given = data.Allocate(static_cast<size_t>(size));
      // Storage from the callback is used only if it is large enough, else the group falls back to
      // a buffer of its own. Once accepted it is not allowed to grow, since growing would move the
      // data out of it.
      if (given.HasArray() && given.SizeBytes() >= size) {
        data.Buffer = std::move(given);
        helper->Growable = false;
        continue;
      }
    }
    // After counting, the size is exact and the filling pass writes each byte, so the buffer need
    // not be initialised.
    data.Buffer = counting ? Buffer::Uninitialized(static_cast<size_t>(size))
                           : Buffer(static_cast<size_t>(size));
  }

  for (const auto& [key, helper] : _userData) helper->Cursor.ByteOffset = 0;
  try {
    if (IsBinary) {
      ParseDataBinary(stream, false);
    } else {
      ParseDataAscii(stream, false);
    }
  } catch (...) {
    // A failed read leaves no half-filled groups behind.
    for (const auto& [key, helper] : _userData) helper->Data->Buffer = Buffer();
    throw;
  }

  for (const auto& [key, helper] : _userData) {
    PlyData& data = *helper->Data;
    if (helper->Grown) {
      // Hinted buffers that had to grow end at the bytes actually filled.
      Buffer exact(static_cast<size_t>(helper->Cursor.ByteOffset));
      if (exact.SizeBytes() > 0) {
        std::memcpy(exact.Get().data(), data.Buffer.Get().data(), exact.SizeBytes());
      }
      data.Buffer = std::move(exact);
    }
    if (IsBigEndian && !helper->Uniform) {
      std::span<uint8_t> bytes = data.Buffer.Get();
      const int width = PlyHelper::Stride(data.T);
      if (width > 1)
        CopyValues(bytes.data(), bytes.data(),
                   bytes.size() - bytes.size() % static_cast<size_t>(width), width);
    }
    if (data.OnFilled)
      data.OnFilled(data.Buffer.Get(), static_cast<size_t>(helper->Cursor.ByteOffset));
  }
}

// Lets a group's sink take the rows straight from the file bytes instead of through a buffer. For
// each element it collects the groups that qualify, asks their sinks, and decides how the accepted
// ones are fed. Groups that do not qualify or are refused stay with the buffer path.
void PlyFileImpl::OfferRowSinks() {
  const auto lookups = MakePropertyLookupTable();
  struct Offer {
    ParsingHelper* helper;
    size_t rows, values;
  };
  std::vector<Offer> offers;
  for (size_t e = 0; e < _elements.size(); ++e) {
    const PlyElement& element = _elements[e];
    const std::vector<PropertyLookup>& lk = lookups[e];
    bool hasList = false;
    for (const PlyProperty& property : element.Properties) hasList = hasList || property.IsList;
    for (size_t i = 0; i < lk.size(); ++i) {
      ParsingHelper* helper = lk[i].Helper;
      // A sink sees values in file order and is told about the byte order once, in Accept, so all
      // values of the group need the same width.
      if (lk[i].Skip || helper->Data->Sink == nullptr || !helper->Uniform) continue;
      bool seen = false;
      // A group is offered once, at its first property in the row.
      for (size_t j = 0; j < i; ++j) seen = seen || lk[j].Helper == helper;
      if (seen) continue;
      size_t values = 0;
      if (!hasList) {
        // The group's properties must be one run of the row.
        size_t last = i;
        for (size_t j = i; j < lk.size(); ++j) {
          if (lk[j].Helper == helper) last = j;
        }
        bool run = true;
        // Rows passes one address per row, so a foreign property in between rules the group out.
        // In a row x, y, z, w a group of x, y, z is a run of 3 values, whereas x and z alone are
        // not.
        for (size_t j = i; j <= last; ++j) run = run && lk[j].Helper == helper;
        if (!run) continue;
        values = last - i + 1;
      } else {
        // A lone list with a one-byte count whose rows the counting pass found uniform:
        // the filling pass copies those rows as fixed-layout rows.
        if (lk.size() != 1 || lk[0].ListStride != 1 || e >= _uniformListCount.size() ||
            _uniformListCount[e] < 0) {
          continue;
        }
        // The common count can still be a guess. If it proves wrong while filling, Read drops what
        // the sink took and starts again.
        values = static_cast<size_t>(_uniformListCount[e]);
      }
      offers.push_back({helper, RowsOf(element), values});
    }
    // An element feeding several sinks gives each its rows in order, sinks side by side;
    // one feeding a single sink, or a large one, gives ranges of rows to several threads
    // (the sink's array sized first, in the filling round when the element is large enough
    // to be shared out).
    size_t sunk = 0;
    for (const Offer& offer : offers) {
      // A sink that returns false leaves Sunk unset, and ReadPasses then allocates a buffer for
      // the group.
      offer.helper->Sunk = offer.helper->Data->Sink->Accept(offer.rows, offer.values, IsBigEndian);
      sunk += offer.helper->Sunk ? 1 : 0;
    }
    const uint64_t bytes = ElementBytes(e, lk);
    // A single sink has no other sink to run beside, so dividing its rows is what gives several
    // threads work.
    const bool ranges = bytes >= kRangesBytes || sunk == 1;
    for (const Offer& offer : offers) {
      if (!offer.helper->Sunk) continue;
      offer.helper->ByRanges = ranges;
      // Sizing can wait only if the element is large enough for the deferred round. With one sink,
      // an element of 100 KB is prepared right here, and one of 200 KB inside the round.
      offer.helper->SizeLater = ranges && bytes >= kParallelBytes;
      if (!offer.helper->SizeLater) offer.helper->Data->Sink->Prepare(ranges);
    }
    // Offers belong to one element; without this the next element would ask the same sinks again
    // with the wrong rows.
    offers.clear();
  }
}

// Bytes of an element's rows, for binary rows of a fixed layout or uniform lists.
uint64_t PlyFileImpl::ElementBytes(size_t e, const std::vector<PropertyLookup>& lk) const {
  // For a uniform list a row is the count plus its items: count 3 with four-byte items and a
  // one-byte count gives 1 + 3 * 4 = 13 bytes. A list without a known common count adds nothing,
  // so the result is then too low rather than too high.
  const PlyElement& element = _elements[e];
  uint64_t rowBytes = 0;
  for (size_t i = 0; i < lk.size(); ++i) {
    if (!element.Properties[i].IsList) {
      rowBytes += static_cast<uint64_t>(lk[i].PropStride);
    } else if (e < _uniformListCount.size() && _uniformListCount[e] >= 0) {
      rowBytes +=
          static_cast<uint64_t>(lk[i].ListStride) +
          static_cast<uint64_t>(_uniformListCount[e]) * static_cast<uint64_t>(lk[i].PropStride);
    }
  }
  return SatMul(rowBytes, RowsOf(element));
}

namespace {

// One group as fed by the current element; rowBytes is what a row adds to the group's buffer,
// which may be less than the row's size in the file.
struct GroupSpan {
  PlyFileImpl::ParsingHelper* helper;
  size_t rowBytes;
};

// Room for `bytes` more at the group's cursor; a buffer sized from a hint grows (doubling),
// a counted one must already fit.
uint8_t* EnsureRoom(PlyFileImpl::ParsingHelper& helper, uint64_t bytes) {
  Buffer& buffer = helper.Data->Buffer;
  // Computed in 64 bits from the cursor, which the caller advances itself after writing.
  const uint64_t end = static_cast<uint64_t>(helper.Cursor.ByteOffset) + bytes;
  if (end > buffer.SizeBytes()) {
    if (!helper.Growable) throw PlyError("the buffer of a requested group is too small");
    // At least doubling keeps repeated small requests from copying the buffer each time. With 90
    // of 100 bytes filled and 20 more wanted, the size becomes max(110, 200) = 200. An empty
    // buffer gets just what is asked for.
    Buffer bigger(static_cast<size_t>(std::max<uint64_t>(end, 2 * buffer.SizeBytes())));
    if (buffer.SizeBytes() > 0) {
      std::memcpy(bigger.Get().data(), buffer.Get().data(), buffer.SizeBytes());
    }
    buffer = std::move(bigger);
    // Tells ReadPasses to trim the buffer to the filled bytes at the end.
    helper.Grown = true;
  }
  // The pointer is good until the next growth, so callers that keep it must fetch it again
  // afterwards.
  return buffer.Get().data() + helper.Cursor.ByteOffset;
}

// Row ranges of the large elements, filled together in one parallel round once the
// walk over all elements has found where each one starts. Sinks whose arrays are sized
// in the round come first; the ranges that write such an array wait for it, so sizing one
// array overlaps with filling others. Tasks are handed out in order, so every sizing has
// started before any range waits for it.
class DeferredFills {
 public:
  // Tasks are independent work: they run beside the ranges, and no range waits for them.
  void AddTask(std::function<void()> task) { tasks_.push_back(std::move(task)); }
  // Returns the index that Add takes in its after list. A sink that is already listed keeps its
  // index, so its array is sized once.
  size_t AddSizing(RowSink* sink) {
    for (size_t i = 0; i < sizings_.size(); ++i) {
      if (sizings_[i] == sink) return i;
    }
    sizings_.push_back(sink);
    return sizings_.size() - 1;
  }
  // Queues rows to be cut into slices whose starts are multiples of align. Passing align equal to
  // rows gives a single slice, which is how rows are kept in order for a sink. The range must own
  // or outlive-proof all it captures, because it runs only in Run.
  void Add(size_t rows, size_t align, std::vector<size_t> after,
           std::function<void(size_t, size_t)> range) {
    jobs_.push_back({rows, align, std::move(after), std::move(range)});
  }
  void Run() {
    struct Slice {
      size_t job, begin, end;
    };
    std::vector<Slice> slices;
    const size_t parts = 2 * ParallelThreads();
    for (size_t j = 0; j < jobs_.size(); ++j) {
      const size_t rows = jobs_[j].rows, align = jobs_[j].align;
      // Divides the rows among the parts, rounding up, and then rounds up to a multiple of align.
      // For 10000 rows, 8 parts and align 300 this is 1250, then 1500, giving 7 slices of which
      // the last has 1000 rows. Align must be at least 1.
      const size_t step = ((rows + parts - 1) / parts + align - 1) / align * align;
      for (size_t b = 0; b < rows; b += step) slices.push_back({j, b, std::min(rows, b + step)});
    }
    // The indices of the round are laid out as sizings, tasks, slices; first is where the slices
    // begin.
    const size_t sizings = sizings_.size(), first = sizings + tasks_.size();
    std::unique_ptr<std::atomic<bool>[]> sized(new std::atomic<bool>[sizings]);
    for (size_t i = 0; i < sizings; ++i) sized[i].store(false);
    // Putting the sizings at the lowest indices is what makes the waiting below work, even on one
    // thread: by the time a slice is handed out, each sizing has been handed out before it.
    ParallelFor(first + slices.size(), [&](size_t i) {
      if (i < sizings) {
        sizings_[i]->Prepare(true);
        // Release pairs with the acquire in the wait loop, so a range that sees the flag also sees
        // the array that Prepare set up.
        sized[i].store(true, std::memory_order_release);
        return;
      }
      if (i < first) {
        tasks_[i - sizings]();
        return;
      }
      const Slice& slice = slices[i - first];
      // Waits only for the arrays this job writes to; jobs with an empty list start at once.
      for (size_t k : jobs_[slice.job].after) {
        while (!sized[k].load(std::memory_order_acquire)) SpinPause();
      }
      jobs_[slice.job].range(slice.begin, slice.end);
    });
    jobs_.clear();
    sizings_.clear();
    tasks_.clear();
  }

 private:
  // The numbers in after are indices into sizings_, as returned by AddSizing.
  struct Job {
    size_t rows, align;
    std::vector<size_t> after;
    std::function<void(size_t, size_t)> range;
  };
  std::vector<Job> jobs_;
  std::vector<RowSink*> sizings_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace

// Walks the elements in file order. The first pass only adds up the bytes per group and records
// list counts; the second copies the values, to buffers or sinks. Large elements are merely
// located during the walk and queued, then filled together by deferred.Run at the end. The caller
// must have sized the groups' buffers before the second pass.
void PlyFileImpl::ParseDataBinary(MemoryStream& stream, bool firstPass) {
  if (!IsBinary) throw PlyError("ParseDataBinary only support parse binary data");
  const auto lookups = MakePropertyLookupTable();
  const uint8_t* const data = stream.Data();
  const size_t start = stream.Position();
  const size_t size = stream.Size();
  // Stays at or below size throughout, so size - pos never wraps and serves as the number of bytes
  // left.
  size_t pos = start;
  DeferredFills deferred;
  // Set by ranges running on other threads and read here after the round has ended.
  std::atomic<bool> guessFailed{false};
  if (!firstPass) {
    // List counts postponed by the counting pass are written in the filling round. Each task holds
    // its own copy of the entry, because the vector is cleared before the tasks run.
    for (const PendingCounts& pending : _pendingCounts) {
      deferred.AddTask(
          [pending] { pending.property->ListCounts.assign(pending.rows, pending.count); });
    }
    _pendingCounts.clear();
  }

  for (size_t e = 0; e < _elements.size(); ++e) {
    PlyElement& element = _elements[e];
    const std::vector<PropertyLookup>& lk = lookups[e];
    const size_t rows = RowsOf(element);
    if (rows == 0 || element.Properties.empty()) continue;

    bool hasList = false;
    size_t rowSize = 0;
    for (size_t i = 0; i < element.Properties.size(); ++i) {
      const PlyProperty& property = element.Properties[i];
      if (property.PropertyType == Type::INVALID ||
          (property.IsList && PlyHelper::Stride(property.ListType) == 0)) {
        throw PlyError("invalid ply property");
      }
      hasList = hasList || property.IsList;
      // Only meaningful for rows without lists, since a list adds the width of a single item here.
      rowSize += static_cast<size_t>(lk[i].PropStride);
    }

    if (!hasList) {
      // Fixed-layout rows: one bounds check for the whole element.
      if (SatMul(rows, rowSize) > size - pos) {  // rowSize > 0: no INVALID types here
        // The number of whole rows that fit is also the index of the first incomplete one: with
        // 100 bytes left and rows of 12, that is row 8.
        ThrowTruncated(element, (size - pos) / rowSize);
      }
      if (firstPass) {
        for (size_t i = 0; i < lk.size(); ++i) {
          if (!lk[i].Skip) {
            // Called per property, so a group fed by x, y and z gets all three strides added for
            // each row.
            lk[i].Helper->Cursor.TotalSizeBytes += static_cast<int64_t>(rows) * lk[i].PropStride;
          }
        }
        pos += rows * rowSize;
        continue;
      }
      // One run of bytes in the source row that goes to one place in a group's row. The swap width
      // is 0 when the bytes are copied as they are.
      struct Op {
        size_t srcOffset, len, group, dstOffset;
        int swap;
      };
      std::vector<GroupSpan> groups;
      std::vector<Op> ops;
      size_t offset = 0;
      for (size_t i = 0; i < lk.size(); ++i) {
        const size_t stride = static_cast<size_t>(lk[i].PropStride);
        if (!lk[i].Skip) {
          size_t g = 0;
          while (g < groups.size() && groups[g].helper != lk[i].Helper) ++g;
          if (g == groups.size()) groups.push_back({lk[i].Helper, 0});
          const int swap = IsBigEndian && lk[i].Helper->Uniform ? static_cast<int>(stride) : 0;
          // Neighbouring properties of one group are merged into the previous run. Float x, y, z
          // become one copy of 12 bytes, for which Gather has a fixed loop. Since the previous run
          // belongs to the same group, the bytes are adjacent in the destination too.
          if (!ops.empty() && ops.back().group == g &&
              ops.back().srcOffset + ops.back().len == offset && ops.back().swap == swap) {
            ops.back().len += stride;
          } else {
            // The group's rowBytes so far is the offset of this run in the destination row, which
            // is why it is increased only afterwards.
            ops.push_back({offset, stride, g, groups[g].rowBytes, swap});
          }
          groups[g].rowBytes += stride;
        }
        offset += stride;
      }
      std::vector<uint8_t*> bases(groups.size());
      for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].helper->Sunk) continue;
        // Space for all rows is made at once, and the pointer is kept for the deferred ranges. It
        // stays valid because no later element feeds the same group. Sunk groups keep a null base
        // that is not used.
        bases[g] = EnsureRoom(*groups[g].helper, static_cast<uint64_t>(rows) * groups[g].rowBytes);
      }
      // Rows of 12 bytes give 32768 / 12 = 2730 rows per block. A row larger than a block still
      // gets a block of its own.
      const size_t blockRows = std::max<size_t>(1, kBlockBytes / rowSize);
      const uint8_t* const first = data + pos;
      // Captures copies of the vectors, because the function may be queued and then runs after
      // this iteration has ended. Different row ranges touch different destination bytes, so
      // blocks can be filled in any order.
      const auto fillBlock = [first, rowSize, ops, groups, bases](size_t r0, size_t n) {
        const uint8_t* src = first + r0 * rowSize;
        for (const Op& op : ops) {
          ParsingHelper& helper = *groups[op.group].helper;
          if (helper.Sunk) {
            // The sink gets the address of its run in the first row, the distance between rows,
            // the number of that row and the row count; the bytes are still in file order.
            helper.Data->Sink->Rows(src + op.srcOffset, rowSize, r0, n);
            continue;
          }
          const size_t rb = groups[op.group].rowBytes;
          Gather(src + op.srcOffset, rowSize, bases[op.group] + r0 * rb + op.dstOffset, rb, op.len,
                 n, op.swap);
        }
      };
      // Blocks are independent unless a group wants to hear of its filled prefix.
      bool ordered = false;
      for (const GroupSpan& group : groups) {
        // OnFilled promises a filled prefix, which blocks finished out of order could not provide.
        ordered = ordered || (!group.helper->Sunk && group.helper->Data->OnFilled);
      }
      bool inOrder = true;  // every group sunk, each taking its rows in order
      std::vector<size_t> after;
      for (const GroupSpan& group : groups) {
        inOrder = inOrder && group.helper->Sunk && !group.helper->ByRanges;
        if (group.helper->SizeLater) {
          if (ordered) {
            // The walk below hands rows to this sink right away, so its array cannot wait for the
            // deferred round.
            group.helper->Data->Sink->Prepare(true);  // filled below, on this thread
          } else {
            after.push_back(deferred.AddSizing(group.helper->Data->Sink));
          }
        }
      }
      if (inOrder && rows * rowSize >= kParallelBytes) {
        for (const Op& op : ops) {
          // A chunk size equal to rows makes one slice per sink: each sink gets its blocks in
          // ascending order on one thread, while several sinks run side by side.
          deferred.Add(rows, rows, {},
                       [sink = groups[op.group].helper->Data->Sink, src = first + op.srcOffset,
                        rowSize, blockRows](size_t begin, size_t end) {
                         for (size_t r0 = begin; r0 < end; r0 += blockRows) {
                           sink->Rows(src + r0 * rowSize, rowSize, r0,
                                      std::min(blockRows, end - r0));
                         }
                       });
        }
      } else if (!ordered && rows * rowSize >= kParallelBytes) {
        // Slices are multiples of blockRows, so blocks are not cut at slice borders. The list in
        // after makes them wait for the sinks still to be sized.
        deferred.Add(rows, blockRows, std::move(after),
                     [fillBlock, blockRows](size_t begin, size_t end) {
                       for (size_t r0 = begin; r0 < end; r0 += blockRows) {
                         fillBlock(r0, std::min(blockRows, end - r0));
                       }
                     });
        for (GroupSpan& group : groups) {
          if (!group.helper->Sunk) {
            // The cursor moves now although the bytes arrive in Run. Nobody is told in between,
            // since this branch is taken only when no buffered group has an OnFilled.
            group.helper->Cursor.ByteOffset += static_cast<int64_t>(rows * group.rowBytes);
          }
        }
      } else {
        // Small elements, and those with an OnFilled to serve, are filled here in order, with a
        // report after each block.
        for (size_t r0 = 0; r0 < rows; r0 += blockRows) {
          const size_t n = std::min(blockRows, rows - r0);
          fillBlock(r0, n);
          for (GroupSpan& group : groups) {
            if (group.helper->Sunk) continue;
            group.helper->Cursor.ByteOffset += static_cast<int64_t>(n * group.rowBytes);
            NotifyFilled(*group.helper);
          }
        }
      }
      pos += rows * rowSize;
      continue;
    }

    // Rows with lists: walk each row.
    auto need = [&](size_t bytes, size_t row) {
      // Written as a comparison with the bytes left, so a huge list length cannot overflow pos +
      // bytes.
      if (bytes > size - pos) ThrowTruncated(element, row);
    };
    // Reads a list's count and moves pos behind it. One- and two-byte counts are taken as
    // unsigned, so only a four-byte count can come out negative.
    auto readCount = [&](const PlyProperty& property, size_t row) -> int64_t {
      const size_t width = static_cast<size_t>(PlyHelper::Stride(property.ListType));
      need(width, row);
      const uint8_t* p = data + pos;
      pos += width;
      switch (width) {
        case 1:
          return p[0];
        case 2: {
          uint16_t v;
          std::memcpy(&v, p, 2);
          if (IsBigEndian) v = static_cast<uint16_t>((v >> 8) | (v << 8));
          return v;
        }
        // Width 4 is what remains here, as CheckDataFits has already refused floating-point count
        // types.
        default: {
          uint32_t v;
          std::memcpy(&v, p, 4);
          if (IsBigEndian) v = __builtin_bswap32(v);
          return static_cast<int32_t>(v);
        }
      }
    };

    // The common face element: a single list with a one-byte count.
    if (element.Properties.size() == 1 && PlyHelper::Stride(element.Properties[0].ListType) == 1) {
      PlyProperty& property = element.Properties[0];
      const PropertyLookup& lookup = lk[0];
      const size_t stride = static_cast<size_t>(lookup.PropStride);
      // Faces are nearly always all triangles: when every row has the first row's count
      // the rows have a fixed layout and are copied like scalar rows.
      if (pos < size) {
        const size_t first = data[pos];
        // A first count of 3 with four-byte items gives rows of 1 + 3 * 4 = 13 bytes.
        const size_t rowBytes = 1 + first * stride;
        // If all rows at that size would not fit into the data, the first count cannot be common
        // to all, and the rows are walked one by one.
        bool uniform = SatMul(rows, rowBytes) <= size - pos;
        const uint8_t* counts = data + pos;
        // The counting pass found or guessed this same count. Without a counting pass nothing is
        // known, and the counts are checked below.
        const bool known = !firstPass && e < _uniformListCount.size() &&
                           _uniformListCount[e] == static_cast<int>(first);
        // Counts still to be checked while copying (the counting pass only guessed).
        const int verify = known && _guessUniform ? static_cast<int>(first) : -1;
        // Checks all counts before the fixed layout is used. It is left out when the count is
        // known, or in a guessing counting pass, where the check is put off to the filling pass so
        // that the file is read through only once.
        if (uniform && !known && !(firstPass && _guessUniform)) {
          if (rows * rowBytes >= kParallelBytes) {
            std::atomic<bool> differ{false};
            ParallelRanges(rows, ParallelThreads(), 1024, [&](size_t begin, size_t end) {
              if (!SameCounts(counts + begin * rowBytes, rowBytes, end - begin,
                              static_cast<unsigned>(first))) {
                // Relaxed order is enough: the flag is only ever set to true, and it is read after
                // the parallel call has returned.
                differ.store(true, std::memory_order_relaxed);
              }
            });
            uniform = !differ.load();
          } else {
            uniform = SameCounts(counts, rowBytes, rows, static_cast<unsigned>(first));
          }
        }
        if (firstPass && e < _uniformListCount.size()) {
          _uniformListCount[e] = uniform ? static_cast<int>(first) : -1;
          // Lets Read tell an error that a wrong guess may have caused from one in the data.
          _guessed = _guessed || (uniform && _guessUniform);
        }
        if (uniform) {
          const size_t itemBytes = first * stride;
          // Rows that are not copied are still checked before the next element is placed.
          if (verify >= 0 && (lookup.Skip || itemBytes == 0) &&
              !SameCounts(counts, rowBytes, rows, static_cast<unsigned>(verify))) {
            throw UniformGuessFailed{};
          }
          if (firstPass && !lookup.Skip) {
            if (_guessUniform && rows * rowBytes >= kParallelBytes) {
              // Written in the filling round, beside the rows.
              _pendingCounts.push_back({&property, rows, static_cast<int32_t>(first)});
            } else {
              property.ListCounts.assign(rows, static_cast<int32_t>(first));
            }
            lookup.Helper->Cursor.TotalSizeBytes += static_cast<int64_t>(rows * itemBytes);
          } else if (!firstPass && !lookup.Skip && itemBytes > 0) {
            ParsingHelper& helper = *lookup.Helper;
            const size_t blockRows = std::max<size_t>(1, kBlockBytes / rowBytes);
            if (helper.Sunk) {
              // Checks and passes on a block at a time. The closure copies what it needs, except
              // guessFailed, which lives until after deferred.Run in this function. Its values
              // pointer is already behind the first count byte, so row - 1 is the count of a row.
              const auto sinkRange = [sink = helper.Data->Sink, values = data + pos + 1, rowBytes,
                                      blockRows, verify,
                                      failed = &guessFailed](size_t begin, size_t end) {
                for (size_t r0 = begin; r0 < end; r0 += blockRows) {
                  const size_t n = std::min(blockRows, end - r0);
                  const uint8_t* row = values + r0 * rowBytes;
                  if (verify >= 0 &&
                      !SameCounts(row - 1, rowBytes, n, static_cast<unsigned>(verify))) {
                    // Sets a flag instead of throwing, as this may run on another thread; the walk
                    // throws after the round.
                    failed->store(true, std::memory_order_relaxed);
                    return;
                  }
                  sink->Rows(row, rowBytes, r0, n);
                }
              };
              if (helper.SizeLater) {
                // The ranges wait until the sink's array has been sized in the same round.
                deferred.Add(rows, blockRows, {deferred.AddSizing(helper.Data->Sink)}, sinkRange);
              } else if (rows * rowBytes >= kParallelBytes) {
                deferred.Add(rows, rows, {}, sinkRange);  // one sink in order
              } else {
                sinkRange(0, rows);
              }
              // The next element is placed on the strength of the guess, before these counts are
              // checked. A wrong guess may therefore first show up as an error in a later element,
              // which Read answers with a second attempt.
              pos += rows * rowBytes;
              continue;
            }
            const int swap = IsBigEndian && helper.Uniform ? static_cast<int>(stride) : 0;
            uint8_t* dst = EnsureRoom(helper, static_cast<uint64_t>(rows) * itemBytes);
            for (size_t r0 = 0; r0 < rows; r0 += blockRows) {
              const size_t n = std::min(blockRows, rows - r0);
              if (verify >= 0 &&
                  !SameCounts(counts + r0 * rowBytes, rowBytes, n, static_cast<unsigned>(verify))) {
                throw UniformGuessFailed{};
              }
              // The + 1 steps over the count byte, so the destination receives only the items,
              // packed without gaps. The counts of this block were checked just before, while the
              // block is being brought into cache.
              Gather(data + pos + r0 * rowBytes + 1, rowBytes, dst + r0 * itemBytes, itemBytes,
                     itemBytes, n, swap);
              helper.Cursor.ByteOffset += static_cast<int64_t>(n * itemBytes);
              NotifyFilled(helper);
            }
          }
          pos += rows * rowBytes;
          continue;
        }
      }
      // Reached when the counts differ or the assumed size does not fit. Counting and skipping
      // both only step from count to count.
      if (firstPass || lookup.Skip) {
        const bool record = firstPass && !lookup.Skip;
        if (record) property.ListCounts.reserve(rows);
        int64_t total = 0;
        for (size_t r = 0; r < rows; ++r) {
          // The count byte itself must be there before it is read; the next check covers the items
          // behind it.
          if (pos >= size) ThrowTruncated(element, r);
          const size_t count = data[pos];
          const size_t bytes = count * stride;
          if (bytes + 1 > size - pos) ThrowTruncated(element, r);
          pos += 1 + bytes;
          total += static_cast<int64_t>(bytes);
          if (record) property.ListCounts.push_back(static_cast<int32_t>(count));
        }
        if (record) lookup.Helper->Cursor.TotalSizeBytes += total;
        continue;
      }
      ParsingHelper& helper = *lookup.Helper;
      // A sink was offered these rows only because the counting pass found them uniform.
      if (helper.Sunk) throw PlyError("list rows changed between the passes of one read");
      const int swap = IsBigEndian && helper.Uniform ? static_cast<int>(stride) : 0;
      const bool growable = helper.Growable;
      // Asking for 0 bytes only fetches the write position. The loop then works with plain
      // pointers and stores the cursor back when somebody needs it.
      uint8_t* dst = EnsureRoom(helper, 0);
      uint8_t* dstEnd = helper.Data->Buffer.Get().data() + helper.Data->Buffer.SizeBytes();
      for (size_t r = 0; r < rows; ++r) {
        if (pos >= size) ThrowTruncated(element, r);
        const size_t count = data[pos];
        const size_t bytes = count * stride;
        if (bytes + 1 > size - pos) ThrowTruncated(element, r);
        if (bytes > static_cast<size_t>(dstEnd - dst)) {
          if (!growable) throw PlyError("the buffer of a requested group is too small");
          // EnsureRoom measures from the cursor, so the cursor has to catch up first. Growing
          // replaces the buffer, which is why dst and dstEnd are both fetched again.
          helper.Cursor.ByteOffset = dst - helper.Data->Buffer.Get().data();
          dst = EnsureRoom(helper, bytes);
          dstEnd = helper.Data->Buffer.Get().data() + helper.Data->Buffer.SizeBytes();
        }
        const uint8_t* src = data + pos + 1;
        // Triangles with four-byte indices, 3 * 4 = 12 bytes, get a copy of constant size.
        if (swap == 0 && bytes == 12) {
          std::memcpy(dst, src, 12);
        } else {
          CopyValues(dst, src, bytes, swap);
        }
        dst += bytes;
        pos += 1 + bytes;
        if ((r + 1) % kNotifyRows == 0) {
          // The cursor lags behind dst inside the loop and must be brought up to date before it is
          // reported.
          helper.Cursor.ByteOffset = dst - helper.Data->Buffer.Get().data();
          NotifyFilled(helper);
        }
      }
      helper.Cursor.ByteOffset = dst - helper.Data->Buffer.Get().data();
      NotifyFilled(helper);
      continue;
    }

    for (size_t i = 0; i < element.Properties.size(); ++i) {
      if (firstPass && !lk[i].Skip && element.Properties[i].IsList) {
        // CheckDataFits has bounded the row count by the size of the data, so this reserve stays
        // in proportion to the file.
        element.Properties[i].ListCounts.reserve(rows);
      }
    }
    for (size_t r = 0; r < rows; ++r) {
      for (size_t i = 0; i < element.Properties.size(); ++i) {
        PlyProperty& property = element.Properties[i];
        const PropertyLookup& lookup = lk[i];
        const size_t stride = static_cast<size_t>(lookup.PropStride);
        size_t bytes = stride;
        if (property.IsList) {
          const int64_t count = readCount(property, r);
          if (count < 0) ThrowNegativeCount(element, property, r, count);
          bytes = static_cast<size_t>(count) * stride;
          if (firstPass && !lookup.Skip) property.ListCounts.push_back(static_cast<int32_t>(count));
        }
        // Checked for each property before it is read or counted, also for skipped ones, since pos
        // must stay inside the data.
        need(bytes, r);
        if (!lookup.Skip) {
          ParsingHelper& helper = *lookup.Helper;
          if (firstPass) {
            helper.Cursor.TotalSizeBytes += static_cast<int64_t>(bytes);
          } else {
            // Requested per value, because lists of varying length in the same row make the
            // offsets of what follows unpredictable.
            uint8_t* dst = EnsureRoom(helper, bytes);
            CopyValues(dst, data + pos, bytes,
                       IsBigEndian && helper.Uniform ? static_cast<int>(stride) : 0);
            helper.Cursor.ByteOffset += static_cast<int64_t>(bytes);
          }
        }
        pos += bytes;
      }
      if (!firstPass && (r + 1) % kNotifyRows == 0) {
        for (const PropertyLookup& lookup : lk) {
          if (!lookup.Skip) NotifyFilled(*lookup.Helper);
        }
      }
    }
    if (!firstPass) {
      for (const PropertyLookup& lookup : lk) {
        if (!lookup.Skip) NotifyFilled(*lookup.Helper);
      }
    }
  }
  // Every element has been located by now. In the counting pass nothing was queued and the round
  // is empty.
  deferred.Run();
  // Thrown on the calling thread, where Read catches it, drops the sinks' rows and reads again
  // without guessing.
  if (guessFailed.load() && !firstPass) {
    throw UniformGuessFailed{};
  }
  // Counting returns to the start so that the filling pass sees the same bytes; filling ends
  // behind the last element.
  stream.SetPosition(firstPass ? start : pos);
}

// The text counterpart of ParseDataBinary. The counting pass mostly skips tokens without parsing
// them, so a bad value in a requested property is reported only when filling. For large elements
// it also leaves marks, from which the filling pass parses pieces in parallel.
void PlyFileImpl::ParseDataAscii(MemoryStream& stream, bool firstPass) {
  const auto lookups = MakePropertyLookupTable();
  const std::span<const uint8_t> rest = stream.Rest();
  TokenCursor tokens{reinterpret_cast<const char*>(rest.data()),
                     reinterpret_cast<const char*>(rest.data() + rest.size())};

  for (size_t e = 0; e < _elements.size(); ++e) {
    PlyElement& element = _elements[e];
    const std::vector<PropertyLookup>& lk = lookups[e];
    const size_t rows = RowsOf(element);
    if (rows == 0 || element.Properties.empty()) continue;
    bool hasList = false;
    for (const PlyProperty& property : element.Properties) hasList = hasList || property.IsList;

    // A usable set of marks has at least a first and a last one. Without a counting pass there are
    // none, and the element is parsed in a single walk.
    if (!firstPass && e < _asciiMarks.size() && _asciiMarks[e].size() > 1) {
      ParseAsciiPieces(element, lk, _asciiMarks[e], tokens.end);
      // The last mark is where the counting pass left this element, so the next one starts there.
      tokens.p = _asciiMarks[e].back().Text;
      continue;
    }
    // The counting pass marks where every kMarkRows-th row of a large element starts.
    const bool marking =
        firstPass && e < _asciiMarks.size() && rows >= 2 * kMarkRows &&
        std::any_of(lk.begin(), lk.end(), [](const PropertyLookup& l) { return !l.Skip; });
    // Stores the text position together with each group's byte total so far, which is exactly
    // where the filling pass must write that row. An extra mark at row = rows closes the last
    // piece: 5000 rows give marks at 0, 2048, 4096 and 5000, hence 3 pieces.
    const auto mark = [&](size_t row) {
      AsciiMark m{row, tokens.p, std::vector<int64_t>(lk.size(), 0)};
      for (size_t i = 0; i < lk.size(); ++i) {
        if (!lk[i].Skip) m.Offsets[i] = lk[i].Helper->Cursor.TotalSizeBytes;
      }
      _asciiMarks[e].push_back(std::move(m));
    };

    if (!firstPass && !hasList) {
      // Room for the whole element once.
      for (size_t i = 0; i < lk.size(); ++i) {
        if (lk[i].Skip) continue;
        bool seen = false;
        for (size_t j = 0; j < i; ++j) seen = seen || lk[j].Helper == lk[i].Helper;
        // The group's full row width was already reserved at its first property.
        if (seen) continue;
        uint64_t rowBytes = 0;
        for (size_t j = i; j < lk.size(); ++j) {
          if (lk[j].Helper == lk[i].Helper) rowBytes += static_cast<uint64_t>(lk[j].PropStride);
        }
        // After this the row loop below can write scalars at the cursor without asking for room
        // each time.
        EnsureRoom(*lk[i].Helper, rows * rowBytes);
      }
    }
    if (firstPass) {
      for (size_t i = 0; i < lk.size(); ++i) {
        if (!lk[i].Skip && element.Properties[i].IsList)
          element.Properties[i].ListCounts.reserve(rows);
      }
    }

    if (firstPass && !hasList) {
      // Rows of scalars only: counted a stretch of rows at a time.
      const size_t perRow = element.Properties.size();
      for (size_t r0 = 0; r0 < rows; r0 += kMarkRows) {
        if (marking) mark(r0);
        const size_t m = std::min(kMarkRows, rows - r0);
        const char* const at = tokens.p;
        try {
          // One call over up to 2048 rows lets SkipTokens use its 16-byte blocks across row
          // borders, which a call per row would hardly allow.
          SkipTokens(tokens, static_cast<int64_t>(m * perRow), element, r0);
        } catch (const TruncatedDataError&) {
          tokens.p = at;  // again row by row, for the error naming the row
          for (size_t r = r0; r < r0 + m; ++r) {
            SkipTokens(tokens, static_cast<int64_t>(perRow), element, r);
          }
        }
        for (const PropertyLookup& lookup : lk) {
          if (!lookup.Skip) {
            // Added after the stretch has been skipped, so the mark for the next stretch sees the
            // totals of complete rows.
            lookup.Helper->Cursor.TotalSizeBytes += static_cast<int64_t>(m) * lookup.PropStride;
          }
        }
      }
      if (marking) mark(rows);
      continue;
    }
    for (size_t r = 0; r < rows; ++r) {
      if (marking && r % kMarkRows == 0) mark(r);
      for (size_t i = 0; i < element.Properties.size(); ++i) {
        PlyProperty& property = element.Properties[i];
        const PropertyLookup& lookup = lk[i];
        if (property.IsList) {
          const int32_t count = ParseToken<int32_t>(tokens, element, r, "list count");
          if (count < 0) ThrowNegativeCount(element, property, r, count);
          if (lookup.Skip || firstPass) {
            // Only the count is parsed; the items are passed over unparsed when the list is
            // skipped or merely counted.
            SkipTokens(tokens, count, element, r);
            if (!lookup.Skip) {
              lookup.Helper->Cursor.TotalSizeBytes +=
                  static_cast<int64_t>(count) * lookup.PropStride;
              property.ListCounts.push_back(count);
            }
            continue;
          }
          ParsingHelper& helper = *lookup.Helper;
          // Room for the whole list at once, so dst cannot be invalidated by growth between two
          // items.
          uint8_t* dst = EnsureRoom(
              helper, static_cast<uint64_t>(count) * static_cast<uint64_t>(lookup.PropStride));
          for (int32_t k = 0; k < count; ++k) {
            ParseValue(property.PropertyType, tokens, dst, element, r);
            dst += lookup.PropStride;
          }
          helper.Cursor.ByteOffset += static_cast<int64_t>(count) * lookup.PropStride;
          continue;
        }
        if (lookup.Skip || firstPass) {
          SkipTokens(tokens, 1, element, r);
          if (!lookup.Skip) lookup.Helper->Cursor.TotalSizeBytes += lookup.PropStride;
          continue;
        }
        ParsingHelper& helper = *lookup.Helper;
        // Elements with lists ask for room per value. Those without had it reserved for all rows
        // above.
        uint8_t* dst = hasList ? EnsureRoom(helper, static_cast<uint64_t>(lookup.PropStride))
                               : helper.Data->Buffer.Get().data() + helper.Cursor.ByteOffset;
        ParseValue(property.PropertyType, tokens, dst, element, r);
        helper.Cursor.ByteOffset += lookup.PropStride;
      }
      if (!firstPass && (r + 1) % kNotifyRows == 0) {
        for (const PropertyLookup& lookup : lk) {
          if (!lookup.Skip) NotifyFilled(*lookup.Helper);
        }
      }
    }
    if (marking) mark(rows);
    if (!firstPass) {
      for (const PropertyLookup& lookup : lk) {
        if (!lookup.Skip) NotifyFilled(*lookup.Helper);
      }
    }
  }
  // Text behind the last element is passed over. The counting pass leaves the position alone, so
  // the filling pass starts from the same text.
  if (!firstPass) stream.SetPosition(stream.Size());
}

// Each piece starts at its mark with the groups' offsets the counting pass found there,
// so pieces write disjoint bytes. Errors are those of the first failing piece in file
// order, as a single walk would give.
void PlyFileImpl::ParseAsciiPieces(const PlyElement& element, const std::vector<PropertyLookup>& lk,
                                   const std::vector<AsciiMark>& marks, const char* end) {
  // Properties of one group share the offset of the group's first property.
  std::vector<size_t> slot(lk.size());
  // Finds for each property the first one of its group. With x, y, z in one group the slots are 0,
  // 0, 0, so all three advance the same offset and their values end up side by side.
  for (size_t i = 0; i < lk.size(); ++i) {
    slot[i] = i;
    for (size_t j = 0; j < i; ++j) {
      if (!lk[i].Skip && lk[j].Helper == lk[i].Helper) {
        slot[i] = j;
        break;
      }
    }
  }
  // Each pair of neighbouring marks bounds one piece, so the closing mark starts none.
  const size_t pieces = marks.size() - 1;
  // One place per piece, so threads do not share a slot and the order of pieces is kept for the
  // rethrow.
  std::vector<std::exception_ptr> errors(pieces);
  ParallelFor(pieces, [&](size_t k) {
    try {
      TokenCursor tokens{marks[k].Text, end};
      // A private copy of the offsets: each piece advances its own and leaves the shared marks
      // unchanged.
      std::vector<int64_t> offsets = marks[k].Offsets;
      // Hands out the next bytes for a property's group and advances the piece's offset. It cannot
      // grow the buffer, since other pieces are writing to it at the same time; one that is too
      // small is an error.
      const auto room = [&](size_t i, int64_t bytes) {
        Buffer& buffer = lk[i].Helper->Data->Buffer;
        const int64_t at = offsets[slot[i]];
        if (at + bytes > static_cast<int64_t>(buffer.SizeBytes())) {
          throw PlyError("the buffer of a requested group is too small");
        }
        offsets[slot[i]] += bytes;
        return buffer.Get().data() + at;
      };
      for (size_t r = marks[k].Row; r < marks[k + 1].Row; ++r) {
        for (size_t i = 0; i < element.Properties.size(); ++i) {
          const PlyProperty& property = element.Properties[i];
          const PropertyLookup& lookup = lk[i];
          const int64_t stride = lookup.PropStride;
          if (property.IsList) {
            const int32_t count = ParseToken<int32_t>(tokens, element, r, "list count");
            if (count < 0) ThrowNegativeCount(element, property, r, count);
            if (lookup.Skip) {
              SkipTokens(tokens, count, element, r);
              continue;
            }
            // stride is 64 bits wide, so the product with a large count does not overflow. The
            // whole list is claimed at once and filled item by item.
            uint8_t* dst = room(i, count * stride);
            for (int32_t v = 0; v < count; ++v, dst += stride) {
              ParseValue(property.PropertyType, tokens, dst, element, r);
            }
            continue;
          }
          if (lookup.Skip) {
            SkipTokens(tokens, 1, element, r);
            continue;
          }
          ParseValue(property.PropertyType, tokens, room(i, stride), element, r);
        }
      }
    } catch (...) {
      // Kept rather than thrown, so the other pieces finish and the first error in file order can
      // be chosen.
      errors[k] = std::current_exception();
    }
  });
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  for (size_t i = 0; i < lk.size(); ++i) {
    // Once per group, at the property that owns the group's offset.
    if (lk[i].Skip || slot[i] != i) continue;
    // The offsets of the closing mark are the totals after the last row, so the cursor ends where
    // a single walk would have left it, and one report covers all pieces.
    lk[i].Helper->Cursor.ByteOffset = marks.back().Offsets[i];
    NotifyFilled(*lk[i].Helper);
  }
}

}  // namespace Orvanta::Common
