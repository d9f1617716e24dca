/*
 * Supplies the type names and sizes, the registry hash and the text reading that the PLY header
 * and data code build on. Type names live in one process-wide table that Str reads and
 * SetPropertyTable replaces, while sizes come from NaturalStride and do not depend on it. The
 * readers take bytes from a MemoryStream and leave its position just after what they used, so a
 * caller can go on from there.
 */
#include "import/ply/ply_helper.h"

#include <atomic>
#include <charconv>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "import/import_error.h"
#include "import/memory_stream.h"

namespace Orvanta::Common {
namespace {

std::map<Type, PropertyInfo> DefaultTable() {
  return {
      {Type::INVALID, {0, "INVALID"}}, {Type::INT8, {1, "char"}},
      {Type::UINT8, {1, "uchar"}},     {Type::INT16, {2, "short"}},
      {Type::UINT16, {2, "ushort"}},   {Type::INT32, {4, "int"}},
      {Type::UINT32, {4, "uint"}},     {Type::FLOAT32, {4, "float"}},
      {Type::FLOAT64, {8, "double"}},
  };
}

std::map<Type, PropertyInfo>& Table() {
  // Built on the first call; the language makes that first initialization thread-safe, but not
  // later replacement.
  static std::map<Type, PropertyInfo> table = DefaultTable();
  return table;
}

bool IsWhite(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

// Takes the next two words of the stream as name and row count. The count must be a plain integer
// that fills its word, so "12x" or a missing word throws FormatError.
PlyElement::PlyElement(MemoryStream& stream) {
  Name = PlyHelper::ReadWord(stream);
  const std::string count = PlyHelper::ReadWord(stream);
  const char* end = count.data() + count.size();
  auto [ptr, ec] = std::from_chars(count.data(), end, Size);
  if (ec != std::errc() || ptr != end || count.empty()) {
    throw FormatError("ply element row count is not an integer: '" + count + "'");
  }
}

// Accepts both spellings of each type, such as "int8" and "char". Matching is case-sensitive, and
// anything else gives INVALID rather than an exception, so callers must check for it.
Type PlyHelper::PropertyTypeFromString(std::string_view name) {
  if (name == "int8" || name == "char") return Type::INT8;
  if (name == "uint8" || name == "uchar") return Type::UINT8;
  if (name == "int16" || name == "short") return Type::INT16;
  if (name == "uint16" || name == "ushort") return Type::UINT16;
  if (name == "int32" || name == "int") return Type::INT32;
  if (name == "uint32" || name == "uint") return Type::UINT32;
  if (name == "float32" || name == "float") return Type::FLOAT32;
  if (name == "float64" || name == "double") return Type::FLOAT64;
  return Type::INVALID;
}

const std::map<Type, PropertyInfo>& PlyHelper::PropertyTable() {
  return Table();
}

void PlyHelper::SetPropertyTable(std::map<Type, PropertyInfo> table) {
  // The new table is checked in full before the old one is replaced, so a refused table changes
  // nothing.
  for (int t = 0; t <= static_cast<int>(Type::FLOAT64); ++t) {
    auto it = table.find(static_cast<Type>(t));
    if (it == table.end() || it->second.Stride != NaturalStride(static_cast<Type>(t))) {
      throw std::invalid_argument("property table must list every type with its own size");
    }
  }
  // References handed out earlier by Str may dangle after this.
  Table() = std::move(table);
}

int32_t PlyHelper::Stride(Type type) {
  return NaturalStride(type);
}

const std::string& PlyHelper::Str(Type type) {
  const auto& table = Table();
  auto it = table.find(type);
  // A type that is not in the table gets the name of the INVALID entry.
  if (it == table.end()) it = table.find(Type::INVALID);
  return it->second.Str;
}

uint32_t PlyHelper::HashFnv1a(std::string_view text) {
  uint32_t hash = 0x811C9DC5u;
  // Mixes a whole 16-bit unit in one step, not its two bytes. The product wraps modulo 2^32, as
  // FNV-1a expects.
  auto mix = [&hash](uint32_t unit) { hash = (hash ^ unit) * 0x01000193u; };
  // Decode UTF-8 into UTF-16 code units; malformed bytes count as U+FFFD.
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80) {
      mix(b0);
      ++i;
      continue;
    }
    int len = 0;
    uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
      len = 2;
      cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3;
      cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4;
      cp = b0 & 0x07;
    }
    // len is still 0 for a stray continuation byte or an invalid lead byte. The length test comes
    // before the loop so that a sequence cut off by the end of the text is not read past it.
    bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      const auto b = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, values above U+10FFFF and lone surrogates. The bytes C0 80 decode to
    // 0, below 0x80, so they count as malformed.
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
      ok = false;
    }
    if (!ok) {
      mix(0xFFFD);
      // Only one byte is skipped, so the next byte is decoded afresh; C0 80 therefore mixes U+FFFD
      // twice.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 becomes 0xF600, which gives D83D and DE00.
      cp -= 0x10000;
      mix(0xD800 + (cp >> 10));
      mix(0xDC00 + (cp & 0x3FF));
    } else {
      mix(cp);
    }
    i += static_cast<size_t>(len);
  }
  return hash;
}

std::optional<std::string> PlyHelper::ReadLine(MemoryStream& reader) {
  std::string line;
  // Tells a blank line, returned as an empty string, from the end of the input. A last line
  // without a terminator is still returned.
  bool any = false;
  for (;;) {
    const int c = reader.ReadByte();
    if (c < 0) break;
    any = true;
    if (c == '\n') return line;
    if (c == '\r') {
      // Looks at the next byte first and consumes it only if it is a line feed, so "\r\n" counts
      // as one ending.
      if (reader.Remaining() > 0 && reader.Data()[reader.Position()] == '\n') reader.ReadByte();
      return line;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!any) return std::nullopt;
  return line;
}

// Skips leading white space, then stops in front of the white space that ends the word. Returns an
// empty string when no word is left.
std::string PlyHelper::ReadWord(MemoryStream& reader) {
  while (reader.Remaining() > 0 && IsWhite(reader.Data()[reader.Position()])) reader.ReadByte();
  std::string word;
  while (reader.Remaining() > 0 && !IsWhite(reader.Data()[reader.Position()])) {
    word.push_back(static_cast<char>(reader.ReadByte()));
  }
  return word;
}

// Tabs do not separate here, unlike in ReadWord: "a\tb  c" gives "a\tb" and "c".
std::vector<std::string> PlyHelper::SplitString(std::string_view text) {
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\n' && text[i] != '\r') ++i;
    if (i > start) pieces.emplace_back(text.substr(start, i - start));
  }
  return pieces;
}

// Linear search by exact name. The first match wins when names repeat, and -1 means none, so test
// the result before using it as an index.
int32_t PlyHelper::FindElement(std::string_view name, const std::vector<PlyElement>& elements) {
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].Name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

// Follows the same rules as FindElement, within one element's properties.
int32_t PlyHelper::FindProperty(std::string_view name, const std::vector<PlyProperty>& properties) {
  for (size_t i = 0; i < properties.size(); ++i) {
    if (properties[i].Name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace Orvanta::Common
