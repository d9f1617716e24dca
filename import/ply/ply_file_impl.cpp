// Header side of PlyFileImpl: parsing and writing the text header.
#include "import/ply/ply_file_impl.h"

#include <charconv>
#include <string_view>

#include "import/import_error.h"
#include "import/memory_stream.h"
#include "import/ply/ply_helper.h"

namespace Orvanta::Common {
namespace {

bool IsWhite(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns a view into the caller's text, which must outlive the result.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// Splits at every single space; empty pieces are kept.
std::vector<std::string_view> SplitSpaces(std::string_view s) {
  // Empty input still gives one empty piece, so the result is never empty and ParseHeader may read
  // tokens[0] unchecked. "a  b" with two spaces gives "a", "" and "b".
  std::vector<std::string_view> tokens;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(' ', start);
    if (at == std::string_view::npos) {
      tokens.push_back(s.substr(start));
      return tokens;
    }
    tokens.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

// Bounds-checked access to a header word; a line that is too short ends in an IndexError quoting
// the line.
std::string_view Token(const std::vector<std::string_view>& tokens, size_t index,
                       std::string_view line) {
  if (index >= tokens.size()) {
    throw IndexError("ply header line has too few words: '" + std::string(line) + "'");
  }
  return tokens[index];
}

int32_t ParseRowCount(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // std::from_chars does not accept a leading plus, so it is stepped over: "+12" gives 12.
  if (first != last && *first == '+') ++first;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // The whole word must be used up, so "12x" fails, and so does 2147483648, which overflows
  // int32_t.
  if (first == last || ec != std::errc() || ptr != last) {
    throw FormatError("ply element row count is not an integer: '" + std::string(text) + "'");
  }
  return value;
}

}  // namespace

// Handles one line at a time by its first word. Elements are appended in file order, and each
// property line adds to the element announced last, so line order carries meaning.
bool PlyFileImpl::ParseHeader(MemoryStream& stream) {
  bool result = true;
  for (;;) {
    const std::optional<std::string> raw = PlyHelper::ReadLine(stream);
    if (!raw) break;
    // The line and its tokens are views into raw, which lives for one pass of the loop; whatever
    // is kept must be copied into a std::string.
    const std::string_view line = Trim(*raw);
    const std::vector<std::string_view> tokens = SplitSpaces(line);
    const std::string_view keyword = tokens[0];
    if (keyword == "ply" || keyword == "PLY" || keyword.empty()) continue;
    if (keyword == "comment") {
      // Skips "comment" and one space, 8 characters, and keeps the spacing inside the text. A bare
      // "comment" stores an empty string.
      _comments.emplace_back(line.size() > 8 ? line.substr(8) : std::string_view());
    } else if (keyword == "obj_info") {
      _objInfo.emplace_back(line.size() > 9 ? line.substr(9) : std::string_view());
    } else if (keyword == "format") {
      const std::string_view format = Token(tokens, 1, line);
      if (format == "binary_little_endian") {
        IsBinary = true;
      } else if (format == "binary_big_endian") {
        IsBinary = true;
        IsBigEndian = true;
      }
    } else if (keyword == "element") {
      const std::string_view name = Token(tokens, 1, line);
      const int32_t size = ParseRowCount(Token(tokens, 2, line));
      _elements.emplace_back(std::string(name), size);
    } else if (keyword == "property") {
      if (_elements.empty()) throw PlyError("no elements defined; file is malformed");
      PlyProperty property;
      if (Token(tokens, 1, line) == "list") {
        property.IsList = true;
        // In "property list uchar int idx", word 2 is the type of the per-row count and word 3 the
        // type of the items. An unknown type name becomes INVALID here without an error;
        // CheckDataFits refuses it for a binary element that has rows.
        property.ListType = PlyHelper::PropertyTypeFromString(Token(tokens, 2, line));
        property.PropertyType = PlyHelper::PropertyTypeFromString(Token(tokens, 3, line));
      } else {
        // Indexing directly is fine because the Token call in the condition has already checked
        // word 1.
        property.PropertyType = PlyHelper::PropertyTypeFromString(tokens[1]);
      }
      property.Name = std::string(tokens.back());
      _elements.back().Properties.push_back(std::move(property));
    } else if (keyword == "end_header") {
      break;
    } else {
      // An unknown keyword does not stop the parse; later lines are still taken in and the caller
      // learns of it from the result.
      result = false;
    }
  }
  return result;
}

void PlyFileImpl::WriteHeader(std::string& out) const {
  out += "ply\n";
  if (!IsBinary) {
    out += "format ascii 1.0\n";
  } else if (IsBigEndian) {
    out += "format binary_big_endian 1.0\n";
  } else {
    out += "format binary_little_endian 1.0\n";
  }
  for (const std::string& comment : _comments) {
    out += "comment ";
    out += comment;
    out += '\n';
  }
  for (const PlyElement& element : _elements) {
    out += "element " + element.Name + " " + std::to_string(element.Size) + "\n";
    for (const PlyProperty& property : element.Properties) {
      // The key must be built just as for the registry, element name followed by property name.
      // Properties without a registered group are left out, though their element line is still
      // written.
      if (FindHelper(PlyHelper::HashFnv1a(element.Name + property.Name)) == nullptr) continue;
      if (property.IsList) {
        out += "property list " + PlyHelper::Str(property.ListType) + " " +
               PlyHelper::Str(property.PropertyType) + " " + property.Name + "\n";
      } else {
        // Type names come from the shared table, so a property read as "float32" is written as
        // "float" unless the table was replaced.
        out += "property " + PlyHelper::Str(property.PropertyType) + " " + property.Name + "\n";
      }
    }
  }
  out += "end_header\n";
}

// Builds the whole header in memory first, so the stream gets it in a single write.
void PlyFileImpl::WriteHeader(std::ostream& output) const {
  std::string text;
  WriteHeader(text);
  output.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace Orvanta::Common
