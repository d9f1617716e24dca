/*
 * Checks how PlyFile reads and writes PLY data, using small files built in memory. A reading test
 * joins a header and a body, parses the header, requests property groups, then calls Read, which
 * fills the buffer of each group; requests need the parsed header and are made before Read. Bytes
 * writes binary bodies in either byte order, ToBytes turns text into bytes, and Values turns a
 * group's buffer back into numbers. Failure tests look for a particular error, and some also check
 * that no storage was allocated or left half filled.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "import/import_error.h"
#include "import/memory_stream.h"
#include "import/ply/ply_file.h"
#include "import/test/error_message.h"
#include "import/test/ply_fixture.h"

namespace Orvanta::Common {
namespace {

using Testing::Bytes;
using Testing::ErrorMessage;
using Testing::ToBytes;
using Testing::Values;

// The body has to end with a newline, because end_header follows it directly.
std::string Header(const std::string& format, const std::string& body) {
  return "ply\nformat " + format + " 1.0\n" + body + "end_header\n";
}

// Two vertices x y z (float) + red (uchar), two triangles, in the given byte order.
Bytes VertexFaceFile(bool big) {
  Bytes b(big);
  b.Text(Header(big ? "binary_big_endian" : "binary_little_endian",
                "element vertex 2\nproperty float x\nproperty float y\nproperty float z\n"
                "property uchar red\nelement face 2\nproperty list uchar int vertex_indices\n"));
  // A vertex row takes 13 bytes, three floats and the red byte, so reading x y z means stepping
  // over one byte per row.
  b.F(1).F(2).F(3).U8(10).F(4).F(5).F(6).U8(20);
  // Each face row starts with its count of 3, which is not among the values the face group
  // returns.
  b.U8(3).I32(0).I32(1).I32(2).U8(3).I32(2).I32(1).I32(0);
  return b;
}

TEST(PlyData, BinaryGroupsInFileOrderBothByteOrders) {
  for (bool big : {false, true}) {
    auto stream = VertexFaceFile(big).Stream();
    PlyFile file;
    file.ParseHeader(*stream);
    auto xyz = file.RequestPropertiesFromElement("vertex", {"x", "y", "z"});
    auto zx = PlyFile();  // a second file for the reordered request
    auto faces = file.RequestPropertiesFromElement("face", {"vertex_indices"});
    file.Read(*stream);
    EXPECT_EQ(xyz->T, Type::FLOAT32);
    EXPECT_EQ(xyz->Count, 2);
    // Two rows of three 4-byte floats; the unrequested red adds nothing.
    EXPECT_EQ(xyz->Buffer.SizeBytes(), 24u);
    EXPECT_EQ(Values<float>(xyz->Buffer), (std::vector<float>{1, 2, 3, 4, 5, 6})) << big;
    EXPECT_TRUE(faces->IsList);
    EXPECT_EQ(faces->Buffer.SizeBytes(), 24u);
    EXPECT_EQ(Values<int32_t>(faces->Buffer), (std::vector<int32_t>{0, 1, 2, 2, 1, 0})) << big;
    EXPECT_EQ(file.GetElements()[1].Properties[0].ListCounts, (std::vector<int32_t>{3, 3}));

    auto again = VertexFaceFile(big).Stream();
    zx.ParseHeader(*again);
    // Asked for as z, x but delivered as x, z, the order of the header: a caller cannot choose the
    // layout by the order of names.
    auto reordered = zx.RequestPropertiesFromElement("vertex", {"z", "x"});
    zx.Read(*again);
    EXPECT_EQ(Values<float>(reordered->Buffer), (std::vector<float>{1, 3, 4, 6})) << "file order";
  }
}

// Lists are taken as uniform from their first row and checked while copied: a row with
// another count anywhere, in a small or a large element, read or skipped, still gives the
// exact values, counts and the position of the element after it.
TEST(PlyData, ListRowsThatBreakTheFirstCountAreReadExactly) {
  struct Case {
    // odd is the row whose count is oddCount, while the others have 3; odd equal to rows means
    // there is no such row.
    size_t rows, odd;
    uint8_t oddCount;
    bool readFaces;
  };
  // The odd row lies near the start, in the middle or at the very end, and is longer, shorter or
  // empty, so a guess of 3 items per row goes wrong at different points.
  const Case cases[] = {{5, 1, 4, true},          {5, 4, 2, true},
                        {5, 2, 0, false},         {30000, 15000, 4, true},
                        {30000, 29999, 2, true},  {30000, 1, 5, true},
                        {30000, 15000, 4, false}, {30000, 100, 0, true},
                        {30000, 30000, 3, true}};  // no odd row: taken as uniform
  for (const Case& c : cases) {
    for (bool big : {false, true}) {
      Bytes b(big);
      b.Text(Header(big ? "binary_big_endian" : "binary_little_endian",
                    "element face " + std::to_string(c.rows) +
                        "\nproperty list uchar int vertex_indices\n"
                        "element tail 1\nproperty int v\n"));
      std::vector<int32_t> values, counts;
      for (size_t r = 0; r < c.rows; ++r) {
        const uint8_t count = r == c.odd ? c.oddCount : 3;
        b.U8(count);
        counts.push_back(count);
        for (uint8_t k = 0; k < count; ++k) {
          // Counts stay at 5 or below, so steps of 7 per row make every value unique and a shifted
          // read shows up.
          values.push_back(static_cast<int32_t>(r * 7 + k));
          b.I32(values.back());
        }
      }
      // Read as the tail element, this comes out right if the reader found the exact end of the
      // face rows.
      b.I32(-42);
      for (bool record : {true, false}) {
        auto stream = b.Stream();
        PlyFile file;
        file.ParseHeader(*stream);
        // Without recording, the values must be the same and ListCounts must stay empty.
        file.RecordListCounts(record);
        std::shared_ptr<PlyData> faces;
        if (c.readFaces) faces = file.RequestPropertiesFromElement("face", {"vertex_indices"});
        auto tail = file.RequestPropertiesFromElement("tail", {"v"});
        file.Read(*stream);
        const std::string where = std::to_string(c.rows) + "/" + std::to_string(c.odd) + " " +
                                  (big ? "big" : "little") + (record ? "" : " unrecorded");
        EXPECT_EQ(Values<int32_t>(tail->Buffer), (std::vector<int32_t>{-42})) << where;
        if (c.readFaces) {
          EXPECT_EQ(Values<int32_t>(faces->Buffer), values) << where;
          EXPECT_EQ(file.GetElements()[0].Properties[0].ListCounts,
                    record ? counts : std::vector<int32_t>{})
              << where;
        }
        // Also holds when the faces were skipped, since their varying rows still have to be
        // walked.
        EXPECT_EQ(stream->Remaining(), 0u) << where;
      }
    }
  }
}

// Large text elements are parsed in pieces: values, list offsets and the element after
// them must come out as from one walk, and of two bad values the first in the file is named.
TEST(PlyData, LargeTextElementsReadAsOneWalk) {
  std::string body;
  std::vector<float> xs;
  std::vector<int32_t> indices, counts;
  constexpr size_t kRows = 20000;
  for (size_t r = 0; r < kRows; ++r) {
    const int32_t count = static_cast<int32_t>(r % 5);  // 0..4 items
    // Quarters of this size are exact in a float and in the six decimals of to_string, so the text
    // gives back the same value: row 1 is -6.750000.
    xs.push_back(static_cast<float>(r) * 0.25f - 7.0f);
    counts.push_back(count);
    body += std::to_string(xs.back()) + " " + std::to_string(count);
    for (int32_t k = 0; k < count; ++k) {
      indices.push_back(static_cast<int32_t>(r) * 3 + k);
      body += " " + std::to_string(indices.back());
    }
    body += "\n";
  }
  const std::string header = Header("ascii", "element e " + std::to_string(kRows) +
                                                 "\nproperty float x\nproperty list uchar int i\n"
                                                 "element tail 1\nproperty int v\n");
  {
    auto stream = std::make_shared<MemoryStream>(ToBytes(header + body + "-42\n"));
    PlyFile file;
    file.ParseHeader(*stream);
    auto x = file.RequestPropertiesFromElement("e", {"x"});
    // x and i have different types, so each needs a group of its own, though both come from the
    // same rows.
    auto i = file.RequestPropertiesFromElement("e", {"i"});
    auto tail = file.RequestPropertiesFromElement("tail", {"v"});
    file.Read(*stream);
    EXPECT_EQ(Values<float>(x->Buffer), xs);
    EXPECT_EQ(Values<int32_t>(i->Buffer), indices);
    EXPECT_EQ(file.GetElements()[0].Properties[1].ListCounts, counts);
    EXPECT_EQ(Values<int32_t>(tail->Buffer), (std::vector<int32_t>{-42}));
  }
  // Break the x of rows 15000 and 6000.
  std::string bad = body;
  for (size_t row : {size_t{15000}, size_t{6000}}) {
    size_t at = 0;
    // Each pass steps past one newline, so at ends on the first character of the row.
    for (size_t r = 0; r < row; ++r) at = bad.find('\n', at) + 1;
    // Overwrites the first character of the x, keeping the length: row 6000 begins with
    // 1493.000000, which becomes q493.000000.
    bad[at] = 'q';
  }
  auto stream = std::make_shared<MemoryStream>(ToBytes(header + bad + "-42\n"));
  PlyFile file;
  file.ParseHeader(*stream);
  auto x = file.RequestPropertiesFromElement("e", {"x"});
  try {
    file.Read(*stream);
    FAIL() << "bad values were read";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("row 6000"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(x->Buffer.HasArray()) << "a failed read leaves no half-filled group";
}

// Text is counted sixteen bytes at a time: tokens of any length and runs of mixed
// separators across those blocks, and a missing last value naming its row.
TEST(PlyData, TextTokensOfAnyLengthAndSpacing) {
  uint32_t seed = 7;
  // A linear congruential generator with a fixed seed, so each run builds the same text. Products
  // wrap at 32 bits, and the low 8 bits are dropped because they repeat with short periods.
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  constexpr size_t kRows = 9000;
  std::string body;
  std::vector<int32_t> a, b;
  const char seps[] = {' ', '\n', '\r'};
  auto separator = [&] {
    // One to 20 separators in about a quarter of the calls, otherwise one or two.
    const uint32_t n = 1 + next(next(4) == 0 ? 20 : 2);
    // Newlines fall between the two values of a row as well, so lines say nothing about rows.
    for (uint32_t k = 0; k < n; ++k) body += seps[next(3)];
  };
  for (size_t r = 0; r < kRows; ++r) {
    for (std::vector<int32_t>* column : {&a, &b}) {
      const uint32_t zeros = next(8) == 0 ? next(30) : 0;  // leading zeros: long tokens
      // From -1000000 to 999999, within int whatever the number of leading zeros.
      column->push_back(static_cast<int32_t>(next(2000000)) - 1000000);
      const int32_t v = column->back();
      // The sign goes before the zeros: -42 with three zeros is written -00042.
      body += (v < 0 ? "-" : "") + std::string(zeros, '0') + std::to_string(v < 0 ? -v : v);
      separator();
    }
  }
  const std::string header = Header("ascii", "element e " + std::to_string(kRows) +
                                                 "\nproperty int a\nproperty int b\n"
                                                 "element tail 1\nproperty int v\n");
  {
    // The last value ends with the file, with no separator after it.
    auto stream = std::make_shared<MemoryStream>(ToBytes(header + body + "5"));
    PlyFile file;
    file.ParseHeader(*stream);
    auto ga = file.RequestPropertiesFromElement("e", {"a"});
    auto gb = file.RequestPropertiesFromElement("e", {"b"});
    auto tail = file.RequestPropertiesFromElement("tail", {"v"});
    file.Read(*stream);
    EXPECT_EQ(Values<int32_t>(ga->Buffer), a);
    EXPECT_EQ(Values<int32_t>(gb->Buffer), b);
    EXPECT_EQ(Values<int32_t>(tail->Buffer), (std::vector<int32_t>{5}));
  }
  // Without its last value the file ends in the tail element's row 0; without the tail
  // element's value and the last row's b, in row kRows - 1 of e.
  size_t cut = body.find_last_not_of(" \n\r");
  // The line above finds the last character of the last b, this one the separator before it. For a
  // body of 1, space, 2, space that gives index 2 and then index 1, so the part kept is just the
  // 1.
  cut = body.find_last_of(" \n\r", cut);
  for (const auto& [text, where] :
       {std::pair{header + body, std::string("'tail' row 0")},
        std::pair{header + body.substr(0, cut), "'e' row " + std::to_string(kRows - 1)}}) {
    auto stream = std::make_shared<MemoryStream>(ToBytes(text));
    PlyFile file;
    file.ParseHeader(*stream);
    // b is not requested, so in the second text the missing value is one that would be skipped; it
    // must still be noticed.
    auto ga = file.RequestPropertiesFromElement("e", {"a"});
    auto tail = file.RequestPropertiesFromElement("tail", {"v"});
    try {
      file.Read(*stream);
      ADD_FAILURE() << "read a file without its last values";
    } catch (const TruncatedDataError& e) {
      EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
    }
  }
}

TEST(PlyData, ListCountWidthsAndValueTypesInBothByteOrders) {
  for (bool big : {false, true}) {
    Bytes b(big);
    b.Text(Header(big ? "binary_big_endian" : "binary_little_endian",
                  "element e 2\nproperty list ushort short a\nproperty double d\n"
                  "property list int uint u\n"));
    // Row 0 has 24 bytes and row 1 has 14: the place of d and u depends on the counts read before
    // them.
    b.U16(3).Put<int16_t>(-1).Put<int16_t>(2).Put<int16_t>(300).D(0.5).I32(1).Put<uint32_t>(7);
    b.U16(0).D(-2.25).I32(0);
    auto s = b.Stream();
    PlyFile file;
    file.ParseHeader(*s);
    auto a = file.RequestPropertiesFromElement("e", {"a"});
    auto d = file.RequestPropertiesFromElement("e", {"d"});
    auto u = file.RequestPropertiesFromElement("e", {"u"});
    file.Read(*s);
    EXPECT_EQ(Values<int16_t>(a->Buffer), (std::vector<int16_t>{-1, 2, 300})) << big;
    EXPECT_EQ(Values<double>(d->Buffer), (std::vector<double>{0.5, -2.25})) << big;
    EXPECT_EQ(Values<uint32_t>(u->Buffer), (std::vector<uint32_t>{7})) << big;
    EXPECT_EQ(file.GetElements()[0].Properties[0].ListCounts, (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(s->Remaining(), 0u);
  }
}

TEST(PlyData, AsciiSeparatorsAndTokens) {
  const std::string header = Header("ascii",
                                    "element vertex 2\nproperty float x\nproperty int y\n"
                                    "element face 1\nproperty list uchar int vertex_indices\n");
  // The second body breaks its lines inside rows and starts with spaces: values are taken in
  // sequence, and spaces, CR and LF all just separate them.
  for (const std::string body : {"1.5 -2\n3 4\n3 0 1 2\n", "  1.5   -2\r\n3\r\n 4 3 0 1\n2"}) {
    auto s = std::make_shared<MemoryStream>(ToBytes(header + body));
    PlyFile file;
    file.ParseHeader(*s);
    auto x = file.RequestPropertiesFromElement("vertex", {"x"});
    auto y = file.RequestPropertiesFromElement("vertex", {"y"});
    auto f = file.RequestPropertiesFromElement("face", {"vertex_indices"});
    file.Read(*s);
    EXPECT_EQ(Values<float>(x->Buffer), (std::vector<float>{1.5f, 3}));
    EXPECT_EQ(Values<int32_t>(y->Buffer), (std::vector<int32_t>{-2, 4}));
    EXPECT_EQ(Values<int32_t>(f->Buffer), (std::vector<int32_t>{0, 1, 2}));
  }
  struct Bad {
    std::string body;
    const char* why;
  } bad[] = {{"1.5\t-2\n3 4\n3 0 1 2\n", "a tab joins two values into one bad token"},
             {"1.5 -2\n3 4.5\n3 0 1 2\n", "int value with a fraction"},
             {"1,5 -2\n3 4\n3 0 1 2\n", "comma decimal separator"},
             {"1.5 -2\n3 4\nx 0 1 2\n", "list count not a number"}};
  for (const Bad& c : bad) {
    auto s = std::make_shared<MemoryStream>(ToBytes(header + c.body));
    PlyFile file;
    file.ParseHeader(*s);
    // All three are requested so that the damaged token is parsed, not skipped over as text.
    file.RequestPropertiesFromElement("vertex", {"x"});
    file.RequestPropertiesFromElement("vertex", {"y"});
    file.RequestPropertiesFromElement("face", {"vertex_indices"});
    EXPECT_THROW(file.Read(*s), FormatError) << c.why;
  }
}

TEST(PlyData, AsciiValueRanges) {
  // An integer out of range is an error, while a float too large for its type is accepted. In
  // text, char refuses -1 and takes 200, unlike a signed byte.
  struct Case {
    std::string type, token;
    bool ok;
  } cases[] = {{"uchar", "255", true},  {"uchar", "256", false},      {"char", "-1", false},
               {"char", "200", true},   {"short", "-32768", true},    {"short", "32768", false},
               {"ushort", "-1", false}, {"uint", "4294967295", true}, {"int", "2147483648", false},
               {"float", "1e-3", true}, {"float", "+2", true},        {"float", "1e39", true},
               {"double", "nan", true}, {"float", "1.0.0", false}};
  for (const Case& c : cases) {
    auto s = std::make_shared<MemoryStream>(
        ToBytes(Header("ascii", "element v 1\nproperty " + c.type + " a\n") + c.token + "\n"));
    PlyFile file;
    file.ParseHeader(*s);
    file.RequestPropertiesFromElement("v", {"a"});
    if (c.ok) {
      EXPECT_NO_THROW(file.Read(*s)) << c.type << " " << c.token;
    } else {
      EXPECT_THROW(file.Read(*s), FormatError) << c.type << " " << c.token;
    }
  }
  auto s = std::make_shared<MemoryStream>(
      ToBytes(Header("ascii", "element v 1\nproperty float a\nproperty uchar b\n") + "1e39 200"));
  PlyFile file;
  file.ParseHeader(*s);
  auto a = file.RequestPropertiesFromElement("v", {"a"});
  auto b = file.RequestPropertiesFromElement("v", {"b"});
  file.Read(*s);
  // 1e39 is beyond the largest float, about 3.4e38, and becomes infinity; the uchar after it must
  // still be read from its own token.
  EXPECT_EQ(Values<float>(a->Buffer)[0], std::numeric_limits<float>::infinity());
  EXPECT_EQ(Values<uint8_t>(b->Buffer)[0], 200);
}

TEST(PlyData, RequestErrors) {
  auto s = VertexFaceFile(false).Stream();
  PlyFile file;
  EXPECT_EQ(ErrorMessage([&] { file.RequestPropertiesFromElement("vertex", {"x"}); }),
            "header had no elements defined. malformed file?");
  file.ParseHeader(*s);
  EXPECT_EQ(ErrorMessage([&] { file.RequestPropertiesFromElement("", {"x"}); }),
            "`elementKey` argument is empty");
  EXPECT_EQ(ErrorMessage([&] { file.RequestPropertiesFromElement("vertex", {}); }),
            "`propertyKeys` argument is empty");
  EXPECT_EQ(ErrorMessage([&] { file.RequestPropertiesFromElement("normal", {"x"}); }),
            "the element key was not found in the header: normal");
  EXPECT_EQ(ErrorMessage([&] {
              // x exists and is left out of the message; each missing name is followed by a comma
              // and a space, the last one too.
              file.RequestPropertiesFromElement("vertex", {"x", "alpha", "beta"});
            }),
            "the following property keys were not found in the header: alpha, beta, ");
  EXPECT_EQ(ErrorMessage([&] {
              // red is uchar and x is float, while a group has a single type for its whole buffer.
              file.RequestPropertiesFromElement("vertex", {"red", "x"});
            }),
            "all requested properties must share the same type.");
  // Both stay registered: asking for either again is a duplicate.
  EXPECT_THROW(file.RequestPropertiesFromElement("vertex", {"red"}), DuplicateKeyError);
  EXPECT_THROW(file.RequestPropertiesFromElement("vertex", {"x"}), DuplicateKeyError);
  EXPECT_NO_THROW(file.RequestPropertiesFromElement("vertex", {"y"}));
  EXPECT_THROW(file.RequestPropertiesFromElement("vertex", {"y"}), DuplicateKeyError);
}

TEST(PlyData, EmptyElementGivesEmptyBuffer) {
  for (const std::string format : {"ascii", "binary_little_endian"}) {
    auto s = std::make_shared<MemoryStream>(
        ToBytes(Header(format, "element vertex 0\nproperty float x\n")));
    PlyFile file;
    file.ParseHeader(*s);
    auto x = file.RequestPropertiesFromElement("vertex", {"x"});
    file.Read(*s);
    // An empty array differs from no array: a group of a failed read has none, so a caller can
    // tell the two apart.
    EXPECT_TRUE(x->Buffer.HasArray());
    EXPECT_EQ(x->Buffer.SizeBytes(), 0u);
  }
}

TEST(PlyData, InvalidTypes) {
  // ASCII: a skipped value of an unknown type is one token; reading it fails.
  {
    // int64 is not a PLY type, but in text the token 9 or 8 can be stepped over without knowing
    // its size.
    auto s = std::make_shared<MemoryStream>(ToBytes(
        Header("ascii", "element v 2\nproperty int64 t\nproperty float x\n") + "9 1\n8 2\n"));
    PlyFile file;
    file.ParseHeader(*s);
    auto x = file.RequestPropertiesFromElement("v", {"x"});
    file.Read(*s);
    EXPECT_EQ(Values<float>(x->Buffer), (std::vector<float>{1, 2}));
  }
  {
    auto s = std::make_shared<MemoryStream>(
        ToBytes(Header("ascii", "element v 1\nproperty int64 t\n") + "9\n"));
    PlyFile file;
    file.ParseHeader(*s);
    file.RequestPropertiesFromElement("v", {"t"});
    try {
      file.Read(*s);
      FAIL();
    } catch (const PlyError& e) {
      EXPECT_STREQ(e.what(), "invalid ply property");
    }
  }
  // Binary: its size is unknown, so every value after it would be misread.
  for (bool requested : {false, true}) {
    Bytes b;
    b.Text(Header("binary_little_endian", "element v 1\nproperty int64 t\nproperty float x\n"));
    b.Put<int64_t>(9).F(1);
    auto s = b.Stream();
    PlyFile file;
    file.ParseHeader(*s);
    // Requesting x alone fails as well, since x lies behind the value of unknown size.
    file.RequestPropertiesFromElement("v", {requested ? "t" : "x"});
    try {
      file.Read(*s);
      FAIL();
    } catch (const PlyError& e) {
      EXPECT_STREQ(e.what(), "invalid ply property");
    }
  }
  {
    Bytes b;
    b.Text(Header("binary_little_endian", "element f 1\nproperty list float int i\n"));
    b.F(1).I32(0);
    auto s = b.Stream();
    PlyFile file;
    file.ParseHeader(*s);
    file.RequestPropertiesFromElement("f", {"i"});
    EXPECT_THROW(file.Read(*s), CorruptDataError) << "a float cannot count a list";
  }
}

// A read that cannot succeed must fail before any group storage is requested.
struct AllocationProbe {
  int calls = 0;
  void Attach(PlyData& data) {
    // The hook points at this probe, so the probe must live until the read ends.
    data.Allocate = [this](size_t) {
      ++calls;
      // An empty buffer is enough, because the tests expect no call at all.
      return Buffer();
    };
  }
};

TEST(PlyData, CountsBeyondTheDataFailBeforeAllocating) {
  struct Case {
    std::string header;
    Bytes data;
    const char* why;
  };
  std::vector<Case> cases;
  // Two billion floats need 8 GB, and the data after the header is 8 bytes.
  cases.push_back({Header("binary_little_endian", "element vertex 2000000000\nproperty float x\n"),
                   Bytes().F(1).F(2), "row count of a 40-byte file"});
  // The 12 bytes fill the three vertices exactly, leaving none for the count byte of f. The
  // requested vertices could be read, yet nothing may be allocated for them.
  cases.push_back(
      {Header("binary_little_endian",
              "element vertex 3\nproperty float x\nelement f 1\nproperty list uchar int i\n"),
       Bytes().F(1).F(2).F(3), "rows of a later element do not fit"});
  cases.push_back({Header("ascii", "element vertex 2000000000\nproperty float x\n"),
                   Bytes().Text("1 2 3\n"), "ASCII row count"});
  for (Case& c : cases) {
    Bytes file;
    file.Text(c.header);
    auto bytes = file.Get();
    bytes.insert(bytes.end(), c.data.Get().begin(), c.data.Get().end());
    MemoryStream s(bytes);
    PlyFile ply;
    ply.ParseHeader(s);
    AllocationProbe probe;
    probe.Attach(*ply.RequestPropertiesFromElement("vertex", {"x"}));
    EXPECT_THROW(ply.Read(s), TruncatedDataError) << c.why;
    EXPECT_EQ(probe.calls, 0) << c.why;
  }
  // A list count whose items the remaining bytes cannot hold.
  for (bool requested : {true, false}) {
    Bytes b;
    b.Text(
        Header("binary_little_endian", "element f 2\nproperty list int int i\nproperty uchar k\n"));
    // Row 0 is sound: one item, 5, then k = 1. Row 1 claims two billion items with 4 bytes left,
    // so the count has to be checked before storage is asked for, also when just k is wanted.
    b.I32(1).I32(5).U8(1).I32(2000000000).I32(1);
    auto s = b.Stream();
    PlyFile ply;
    ply.ParseHeader(*s);
    AllocationProbe probe;
    probe.Attach(*ply.RequestPropertiesFromElement("f", {requested ? "i" : "k"}));
    EXPECT_THROW(ply.Read(*s), TruncatedDataError);
    EXPECT_EQ(probe.calls, 0);
  }
}

TEST(PlyData, TruncatedBinaryFailsInsteadOfReadingZeros) {
  const std::string full = Header("binary_little_endian",
                                  "element vertex 2\nproperty float x\nproperty float y\n"
                                  "element face 1\nproperty list uchar int vertex_indices\n");
  Bytes whole;
  whole.Text(full).F(1).F(2).F(3).F(4).U8(3).I32(0).I32(1).I32(0);
  const std::vector<uint8_t>& bytes = whole.Get();
  // The data is 29 bytes, 16 of vertices and 13 for the face, so the cuts leave 0 to 28 of them.
  for (size_t cut = full.size(); cut < bytes.size(); ++cut) {
    MemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    PlyFile ply;
    ply.ParseHeader(s);
    auto xy = ply.RequestPropertiesFromElement("vertex", {"x", "y"});
    auto f = ply.RequestPropertiesFromElement("face", {"vertex_indices"});
    EXPECT_THROW(ply.Read(s), TruncatedDataError) << "cut at " << cut;
    // From 16 bytes on the vertices are complete and the face is not; the vertex group must still
    // end up empty.
    EXPECT_FALSE(xy->Buffer.HasArray()) << "no half-filled group is left";
  }
  MemoryStream s(bytes);
  PlyFile ply;
  ply.ParseHeader(s);
  // Uncut, the same bytes can be read with the vertices skipped.
  ply.RequestPropertiesFromElement("face", {"vertex_indices"});
  EXPECT_NO_THROW(ply.Read(s));
}

TEST(PlyData, NegativeListCountsFail) {
  {
    auto s = std::make_shared<MemoryStream>(
        ToBytes(Header("ascii", "element face 2\nproperty list uchar int vertex_indices\n") +
                "3 0 1 2\n-1 5\n"));
    PlyFile file;
    file.ParseHeader(*s);
    // The count is declared uchar, but its token is -1: text can carry a sign that the binary form
    // cannot.
    file.RequestPropertiesFromElement("face", {"vertex_indices"});
    EXPECT_THROW(file.Read(*s), CorruptDataError);
  }
  {
    Bytes b;
    b.Text(Header("binary_little_endian", "element face 1\nproperty list int int i\n"));
    // Two ints follow the count, so what fails is the sign of -2 and not a lack of data.
    b.I32(-2).I32(0).I32(0);
    auto s = b.Stream();
    PlyFile file;
    file.ParseHeader(*s);
    file.RequestPropertiesFromElement("face", {"i"});
    EXPECT_THROW(file.Read(*s), CorruptDataError);
  }
}

TEST(PlyData, AsciiEndingEarlyIsAnIndexError) {
  // Three rows need six values and the text has five; the missing one is the last y, which is not
  // requested.
  auto s = std::make_shared<MemoryStream>(
      ToBytes(Header("ascii", "element v 3\nproperty float x\nproperty float y\n") + "1 2 3 4 5"));
  PlyFile file;
  file.ParseHeader(*s);
  file.RequestPropertiesFromElement("v", {"x"});
  EXPECT_THROW(file.Read(*s), IndexError);
}

TEST(PlyData, SizeHintsSkipTheCountingPass) {
  const std::string text =
      Header("ascii", "element f 3\nproperty list uchar int i\n") + "2 1 2\n4 3 4 5 6\n0\n";
  for (int hint : {1, 2, 3}) {
    auto s = std::make_shared<MemoryStream>(ToBytes(text));
    PlyFile file;
    file.ParseHeader(*s);
    // The hint is items per row: 1, 2 and 3 give room for 3, 6 and 9 values, and the file holds 6.
    auto f = file.RequestPropertiesFromElement("f", {"i"}, hint);
    file.Read(*s);
    const auto values = Values<int32_t>(f->Buffer);
    // With hint 3 the buffer has three places more than the file has values, so just the first six
    // are compared.
    ASSERT_GE(values.size(), 6u) << hint;
    EXPECT_EQ(std::vector<int32_t>(values.begin(), values.begin() + 6),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // A hint that was large enough keeps its size; one that was too small grows to fit.
    EXPECT_EQ(values.size(), hint * 3 >= 6 ? static_cast<size_t>(hint * 3) : 6u) << hint;
    EXPECT_TRUE(file.GetElements()[0].Properties[0].ListCounts.empty()) << "no counting pass";
  }
}

TEST(PlyData, AllocateAndOnFilledHooks) {
  auto s = VertexFaceFile(true).Stream();
  PlyFile file;
  file.ParseHeader(*s);
  auto xyz = file.RequestPropertiesFromElement("vertex", {"x", "y", "z"});
  auto storage = std::make_shared<std::vector<float>>();
  size_t asked = 0, filled = 0;
  // Both hooks must be set between the request and Read. Allocate gets the size of the whole
  // group, 24 bytes here, and Read fills the memory it returns, so the values land directly in
  // storage.
  xyz->Allocate = [&](size_t bytes) {
    asked = bytes;
    storage->resize(bytes / sizeof(float));
    return Buffer(storage, reinterpret_cast<uint8_t*>(storage->data()), bytes);
  };
  // end counts the bytes filled so far: it may not go back, and the last call must report all 24.
  xyz->OnFilled = [&](std::span<uint8_t>, size_t end) {
    EXPECT_GE(end, filled);
    filled = end;
  };
  file.Read(*s);
  EXPECT_EQ(asked, 24u);
  EXPECT_EQ(filled, 24u);
  EXPECT_EQ(*storage, (std::vector<float>{1, 2, 3, 4, 5, 6}))
      << "big-endian values swapped in place";
}

TEST(PlyData, WritesAsciiRows) {
  PlyFile file;
  // Two values per row over two rows. INVALID with 0 marks plain properties, not a list.
  file.AddPropertiesToElement("vertex", {"a", "b"}, Type::INT32, 2,
                              Testing::Pack(std::vector<int32_t>{1, 2, 3, 4}), Type::INVALID, 0);
  const auto bytes = file.WriteToBytes(PlyFormat::Ascii);
  const std::string text(bytes.begin(), bytes.end());
  // Each value is followed by a space, also the last one of a row.
  EXPECT_EQ(text,
            "ply\nformat ascii 1.0\nelement vertex 2\nproperty int a\nproperty int b\n"
            "end_header\n1 2 \n3 4 \n");
}

TEST(PlyData, WriteRejectsDataThatWouldCorruptTheFile) {
  {
    PlyFile file;
    // 300 items in one row: the count byte holds at most 255, whereas text writes the count as
    // digits and takes it.
    file.AddPropertiesToElement("face", {"i"}, Type::UINT8, 1, std::vector<uint8_t>(300),
                                Type::UINT8, std::vector<int32_t>{300});
    EXPECT_THROW(file.WriteToBytes(PlyFormat::BinaryLittleEndian), PlyError)
        << "300 does not fit a uchar count";
    EXPECT_NO_THROW(file.WriteToBytes(PlyFormat::Ascii));
  }
  {
    PlyFile file;
    // Two rows of two floats need 16 bytes and 12 are given.
    file.AddPropertiesToElement("vertex", {"x", "y"}, Type::FLOAT32, 2, std::vector<uint8_t>(12),
                                Type::INVALID, 0);
    EXPECT_THROW(file.WriteToBytes(PlyFormat::BinaryLittleEndian), PlyError) << "data too short";
  }
  {
    PlyFile file;
    // 24 bytes would hold two rows of three ints, but the list of counts covers one row.
    file.AddPropertiesToElement("face", {"i"}, Type::INT32, 2, std::vector<uint8_t>(24),
                                Type::UINT8, std::vector<int32_t>{3});
    EXPECT_THROW(file.WriteToBytes(PlyFormat::Ascii), PlyError) << "counts for one row of two";
  }
  {
    PlyFile file;
    file.AddPropertiesToElement("v", {"x"}, Type::FLOAT32, 1, std::vector<uint8_t>(4),
                                Type::INVALID, 0);
    // A repeated key is refused when added, before anything is written.
    EXPECT_THROW(file.AddPropertiesToElement("v", {"x"}, Type::FLOAT32, 1, std::vector<uint8_t>(4),
                                             Type::INVALID, 0),
                 DuplicateKeyError);
  }
}

}  // namespace
}  // namespace Orvanta::Common
