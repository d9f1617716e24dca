// The ASCII form of STL: facets read line by line.
#include <cstring>
#include <string>
#include <string_view>

#include "import/ascii_number.h"
#include "import/import_error.h"
#include "import/stl/importer.h"

namespace Orvanta::Common::Stl {
namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
inline bool IsWhite(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// The text with every occurrence of `word` removed; `scratch` holds the result if needed.
std::string_view RemoveAll(std::string_view text, std::string_view word, std::string& scratch) {
  // Without a match the input itself comes back and nothing is copied. Otherwise the result views
  // `scratch` and holds only until that string is next changed. "vertex 1 2 3" without "vertex "
  // gives "1 2 3".
  size_t at = text.find(word);
  if (at == std::string_view::npos) return text;
  scratch.clear();
  size_t from = 0;
  while (at != std::string_view::npos) {
    scratch.append(text.substr(from, at - from));
    from = at + word.size();
    at = text.find(word, from);
  }
  scratch.append(text.substr(from));
  return scratch;
}

// Takes the first three words and ignores the rest. A word that is not a number still counts, as
// 0: "1 abc 3" gives (1, 0, 3), while "1 2" throws.
Vector3 ParseThree(std::string_view text) {
  float values[3] = {0, 0, 0};
  int found = 0;
  size_t i = 0;
  while (found < 3) {
    while (i < text.size() && IsWhite(text[i])) ++i;
    if (i == text.size()) break;
    const size_t start = i;
    while (i < text.size() && !IsWhite(text[i])) ++i;
    float value = 0;
    if (!AsciiNumber::ParseWhole(text.data() + start, text.data() + i, value)) value = 0;
    values[found++] = value;
  }
  if (found < 3) {
    throw IndexError("stl coordinate line has fewer than three numbers: '" +
                     std::string(text.substr(0, 60)) + "'");
  }
  return {values[0], values[1], values[2]};
}

}  // namespace

// Keeps the current normal and corners while it walks the lines; "endfacet" turns them into a
// facet. Lines with other openings are passed over.
std::vector<Importer::Facet> Importer::ReadAsciiFacets(const MemoryStream& stream) {
  const std::span<const uint8_t> bytes = stream.Rest();
  const char* p = reinterpret_cast<const char*>(bytes.data());
  const char* const end = p + bytes.size();
  // A UTF-8 byte order mark would otherwise become part of the first line's first word.
  if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  std::vector<Facet> facets;
  Vector3 normal, corner[3];
  int counter = 0;
  std::string scratch;
  while (p < end) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
    const std::string_view line = Trim(std::string_view(p, static_cast<size_t>(lineEnd - p)));
    p = lineEnd;
    if (p < end) {
      // Accepts LF, CR and CRLF. The position moves on before the line is examined, so the
      // `continue` branches cannot stall the loop.
      if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
      ++p;
    }
    if (line.starts_with("solid")) {
      continue;
    } else if (line.starts_with("facet")) {
      normal = ParseThree(RemoveAll(line, "facet normal ", scratch));
    } else if (line.starts_with("outer")) {
      counter = 0;
    } else if (line.starts_with("vertex")) {
      const Vector3 v = ParseThree(RemoveAll(line, "vertex ", scratch));
      // Only the first three vertices of a loop are kept. The counter stops at 3, so a longer loop
      // cannot write past `corner`.
      if (counter < 3) corner[counter] = v;
      ++counter;
      if (counter > 3) counter = 3;
    } else if (line.starts_with("endloop")) {
      continue;
    } else if (line.starts_with("endfacet")) {
      facets.push_back(Facet{normal, corner[0], corner[1], corner[2]});
    } else if (line.starts_with("endsolid")) {
      // Text after the first "endsolid" is not read. A file without one ends with its bytes.
      break;
    }
  }
  return facets;
}

}  // namespace Orvanta::Common::Stl
