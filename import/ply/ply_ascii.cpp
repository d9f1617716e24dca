// The text data pass of PlyFileImpl: tokens, the counting walk that marks where large
// elements' rows start, and the filling walk, by pieces in parallel where marked.
#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "core/parallel/parallel.h"
#include "import/ascii_number.h"
#include "import/import_error.h"
#include "import/memory_stream.h"
#include "import/ply/ply_bytes.h"
#include "import/ply/ply_file_impl.h"

namespace Orvanta::Common {

using namespace PlyDetail;

namespace {

// Line ends separate like spaces, so a row is defined by its number of tokens, not by its line.
// SeparatorBits must test the same three characters, or walking by blocks and walking by bytes
// would count different tokens.
struct SeparatorTable {
  bool sep[256] = {};
  constexpr SeparatorTable() {
    sep[static_cast<unsigned char>(' ')] = true;
    sep[static_cast<unsigned char>('\n')] = true;
    sep[static_cast<unsigned char>('\r')] = true;
  }
};
constexpr SeparatorTable kSeparators;

// The cast keeps bytes from 128 up from becoming negative indices where char is signed.
inline bool IsSep(char c) {
  return kSeparators.sep[static_cast<unsigned char>(c)];
}

// A read position in text that ends at `end` with no terminator to rely on, so each loop tests `p`
// against `end` before it reads.
struct TokenCursor {
  const char* p;
  const char* end;

  // Moves to the next token's first character; false at the end of the text.
  bool Next() {
    while (p != end && IsSep(*p)) ++p;
    return p != end;
  }
  void SkipToken() {
    while (p != end && !IsSep(*p)) ++p;
  }
  // The token at the cursor, cut to 40 characters so that a long run of junk does not swell an
  // error message. The cursor stays where it is.
  std::string_view CurrentToken() const {
    const char* q = p;
    while (q != end && !IsSep(*q)) ++q;
    const size_t n = static_cast<size_t>(q - p);
    return {p, n > 40 ? 40 : n};
  }
};

// Reads one whole token as T and leaves the cursor just behind it, at a separator or the end,
// which is where SkipTokens may start. On failure the cursor still stands at the token's start, so
// the message can quote it.
template <class T>
inline T ParseToken(TokenCursor& tokens, const PlyElement& element, size_t row, const char* what) {
  if (!tokens.Next()) ThrowTruncated(element, row);
  T value{};
  const char* q = AsciiNumber::ParsePrefix(tokens.p, tokens.end, value);
  // The number must fill its token. If an int were read from '1.5' by stopping at the point, '.5'
  // would otherwise be taken as the next value and shift all that follow.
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
  // Copied by bytes because dst need not be aligned for T, for instance where a float follows a
  // single byte in its group.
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
    // Reached only when a value is stored: the counting pass and skipped properties step over
    // tokens without looking at the type.
    default:
      throw PlyError("invalid ply property");
  }
}

// Separator bits of 16 bytes (bit i = byte i is ' ', '\n' or '\r').
inline unsigned SeparatorBits(const char* p) {
  using C16 = char __attribute__((vector_size(16)));
  C16 v;
  // All 16 bytes must be readable, so the caller checks the distance to the end first. The copy
  // allows any alignment.
  std::memcpy(&v, p, 16);
  const C16 sep = (v == ' ') | (v == '\n') | (v == '\r');
  unsigned bits = 0;
  // A matching lane of the comparison is all ones, so its lowest bit is enough. For text starting
  // "1 2\n", bits 1 and 3 are set.
  for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(sep[i] & 1) << i;
  return bits;
}

// Moves past `count` tokens. The cursor stands at a separator or a token's start; whole
// blocks of 16 bytes are skipped by counting the token starts in them.
void SkipTokens(TokenCursor& tokens, int64_t count, const PlyElement& element, size_t row) {
  bool inToken = false;  // the last byte before p belongs to a token
  while (count > 0 && tokens.end - tokens.p >= 16) {
    const unsigned word = ~SeparatorBits(tokens.p) & 0xFFFFu;  // token bytes
    // A token starts where a token byte does not follow another one. `inToken` stands in for the
    // byte before bit 0, so a token that crosses two blocks is counted once.
    const unsigned starts = word & ~((word << 1) | (inToken ? 1u : 0u));
    const int n = std::popcount(starts);
    // With fewer starts than are wanted the whole block can go. `count` stays above zero here, and
    // the block's last byte tells whether a token runs on into the next.
    if (n < count) {
      count -= n;
      inToken = (word >> 15) & 1u;
      tokens.p += 16;
      continue;
    }
    // The count-th start in this block: clear the starts before it.
    unsigned rest = starts;
    // Each step clears the lowest set bit. For "3 0 1 2\n4 5 6 7\n" and count 4, `starts` is
    // 0x5555; clearing bits 0, 2 and 4 leaves bit 6 lowest, the '2', and the cursor ends at bit 7,
    // the line end.
    for (int64_t k = 1; k < count; ++k) rest &= rest - 1;
    const int at = std::countr_zero(rest);
    const unsigned after = ~word & 0xFFFFu & ~((2u << at) - 1u);  // separators after it
    if (after != 0) {
      tokens.p += std::countr_zero(after);
    } else {
      // The last wanted token reaches the block's end, so the rest of it is skipped byte by byte.
      tokens.p += 16;
      tokens.SkipToken();
    }
    return;
  }
  if (count > 0 && inToken) {
    tokens.SkipToken();  // the token running into the tail was counted already
  }
  // Fewer than 16 bytes are left, or `count` was zero from the start, in which case the cursor
  // does not move.
  for (int64_t k = 0; k < count; ++k) {
    if (!tokens.Next()) ThrowTruncated(element, row);
    tokens.SkipToken();
  }
}
}  // namespace

// Runs once to count and once to fill. Counting adds up each group's bytes in TotalSizeBytes and
// sets the marks; filling writes values at ByteOffset. Unrequested properties are walked too,
// since only counting their tokens shows where the next value starts.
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

    // The pieces use cursors of their own, so this one jumps to the closing mark, which was taken
    // right behind the element's last row. Marks hold pointers into the text, which must therefore
    // stay in place between the passes.
    if (!firstPass && e < _asciiMarks.size() && _asciiMarks[e].size() > 1) {
      ParseAsciiPieces(element, lk, _asciiMarks[e], tokens.end);
      tokens.p = _asciiMarks[e].back().Text;
      continue;
    }
    // The counting pass marks where every kMarkRows-th row of a large element starts.
    const bool marking =
        firstPass && e < _asciiMarks.size() && rows >= 2 * kMarkRows &&
        std::any_of(lk.begin(), lk.end(), [](const PropertyLookup& l) { return !l.Skip; });
    // Must be called at a row's start, before the row adds to any total: the totals so far are
    // then the offsets where that row's values belong in each group.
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
        // A group shared by several properties gets its room once, at its first property, for the
        // sum of their strides: three floats x, y and z of one group need 12 bytes per row.
        for (size_t j = 0; j < i; ++j) seen = seen || lk[j].Helper == lk[i].Helper;
        if (seen) continue;
        uint64_t rowBytes = 0;
        for (size_t j = i; j < lk.size(); ++j) {
          if (lk[j].Helper == lk[i].Helper) rowBytes += static_cast<uint64_t>(lk[j].PropStride);
        }
        EnsureRoom(*lk[i].Helper, rows * rowBytes);
      }
    }
    if (firstPass && RecordListCounts) {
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
          // A stretch is skipped as one run of m * perRow tokens, as row borders do not matter to
          // the count. A shortage would be reported for row r0, hence the second walk, which meets
          // the same shortage at its true row and throws.
          SkipTokens(tokens, static_cast<int64_t>(m * perRow), element, r0);
        } catch (const TruncatedDataError&) {
          tokens.p = at;  // again row by row, for the error naming the row
          for (size_t r = r0; r < r0 + m; ++r) {
            SkipTokens(tokens, static_cast<int64_t>(perRow), element, r);
          }
        }
        // Added after the stretch, so the mark of the next stretch sees the bytes of all rows
        // before it.
        for (const PropertyLookup& lookup : lk) {
          if (!lookup.Skip) {
            lookup.Helper->Cursor.TotalSizeBytes += static_cast<int64_t>(m) * lookup.PropStride;
          }
        }
      }
      // The closing mark ends the last piece. With 2 * kMarkRows + 1 rows there are four marks and
      // three pieces, the last of a single row.
      if (marking) mark(rows);
      continue;
    }
    for (size_t r = 0; r < rows; ++r) {
      if (marking && r % kMarkRows == 0) mark(r);
      for (size_t i = 0; i < element.Properties.size(); ++i) {
        PlyProperty& property = element.Properties[i];
        const PropertyLookup& lookup = lk[i];
        if (property.IsList) {
          // The count is parsed in both passes and for skipped lists as well, because it alone
          // tells how many tokens follow.
          const int32_t count = ParseToken<int32_t>(tokens, element, r, "list count");
          if (count < 0) ThrowNegativeCount(element, property, r, count);
          if (lookup.Skip || firstPass) {
            SkipTokens(tokens, count, element, r);
            if (!lookup.Skip) {
              lookup.Helper->Cursor.TotalSizeBytes +=
                  static_cast<int64_t>(count) * lookup.PropStride;
              // Empty lists are recorded too, so the entries stay one per row.
              if (RecordListCounts) property.ListCounts.push_back(count);
            }
            continue;
          }
          ParsingHelper& helper = *lookup.Helper;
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
        // Without lists the room for all rows was made above, so the position is simply computed.
        // With lists the row sizes vary, and each value asks for its own room.
        uint8_t* dst = hasList ? EnsureRoom(helper, static_cast<uint64_t>(lookup.PropStride))
                               : helper.Data->Buffer.Get().data() + helper.Cursor.ByteOffset;
        ParseValue(property.PropertyType, tokens, dst, element, r);
        helper.Cursor.ByteOffset += lookup.PropStride;
      }
      // Reports progress at whole rows only. A group with several properties is notified once for
      // each of them, at the same offset.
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
  // Any text behind the last element is passed over. The counting pass sets no position, so that
  // the filling pass can read the same text again.
  if (!firstPass) stream.SetPosition(stream.Size());
}

// Each piece starts at its mark with the groups' offsets the counting pass found there,
// so pieces write disjoint bytes. Errors are those of the first failing piece in file
// order, as a single walk would give.
void PlyFileImpl::ParseAsciiPieces(const PlyElement& element, const std::vector<PropertyLookup>& lk,
                                   const std::vector<AsciiMark>& marks, const char* end) {
  // Properties of one group share the offset of the group's first property.
  std::vector<size_t> slot(lk.size());
  // With x, y, z in one group and r, g, b in another, the slots are 0, 0, 0, 3, 3, 3. A skipped
  // property keeps its own slot, which stays unused.
  for (size_t i = 0; i < lk.size(); ++i) {
    slot[i] = i;
    for (size_t j = 0; j < i; ++j) {
      if (!lk[i].Skip && lk[j].Helper == lk[i].Helper) {
        slot[i] = j;
        break;
      }
    }
  }
  const size_t pieces = marks.size() - 1;
  std::vector<std::exception_ptr> errors(pieces);
  ParallelFor(pieces, [&](size_t k) {
    try {
      TokenCursor tokens{marks[k].Text, end};
      // A private copy: each piece advances its own offsets and leaves the shared Cursor alone
      // while others run.
      std::vector<int64_t> offsets = marks[k].Offsets;
      const auto room = [&](size_t i, int64_t bytes) {
        Buffer& buffer = lk[i].Helper->Data->Buffer;
        const int64_t at = offsets[slot[i]];
        // The buffer is shared by all pieces and is not grown here, so it must already hold the
        // whole element. The check comes before the offset moves or a byte is written.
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
            // Room for the whole list is claimed at once: a count of 3 with a stride of 4 advances
            // the group's offset by 12 bytes.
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
      // Each piece has its own entry, so no lock is needed, and the other pieces still run to
      // their end.
      errors[k] = std::current_exception();
    }
  });
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  // Reached only when all pieces succeeded. Pieces may finish in any order, so there is no filled
  // prefix to report earlier; each group's offset is set once, through its first property, to the
  // end the counting pass found.
  for (size_t i = 0; i < lk.size(); ++i) {
    if (lk[i].Skip || slot[i] != i) continue;
    lk[i].Helper->Cursor.ByteOffset = marks.back().Offsets[i];
    NotifyFilled(*lk[i].Helper);
  }
}

}  // namespace Orvanta::Common
