/*
 * Checks how PLY header text becomes elements, properties, comments and format flags, and how
 * header text is produced again. Most tests build a small header in memory, parse it from a stream
 * and inspect the resulting file object, including where the stream stops. Malformed headers are
 * matched to the exception they raise. The helper functions for hashing, splitting and type names
 * are tested directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "import/import_error.h"
#include "import/memory_stream.h"
#include "import/ply/ply_file.h"
#include "import/ply/ply_helper.h"
#include "import/test/ply_fixture.h"

namespace Orvanta::Common {
namespace {

using Testing::ToBytes;

TEST(PlyHeader, FiveLineHeaderLeavesStreamAfterEndHeader) {
  for (const std::string eol : {"\n", "\r\n", "\r"}) {
    const std::string header = "ply" + eol + "format ascii 1.0" + eol + "element vertex 3" + eol +
                               "property float x" + eol + "end_header" + eol;
    MemoryStream stream(ToBytes(header + "1 2 3"));
    PlyFile file;
    EXPECT_TRUE(file.ParseHeader(stream));
    ASSERT_EQ(file.GetElements().size(), 1u);
    const PlyElement& vertex = file.GetElements()[0];
    EXPECT_EQ(vertex.Name, "vertex");
    EXPECT_EQ(vertex.Size, 3);
    ASSERT_EQ(vertex.Properties.size(), 1u);
    EXPECT_EQ(vertex.Properties[0].Name, "x");
    EXPECT_EQ(vertex.Properties[0].PropertyType, Type::FLOAT32);
    EXPECT_FALSE(vertex.Properties[0].IsList);
    EXPECT_TRUE(vertex.Properties[0].ListCounts.empty());
    EXPECT_FALSE(file.IsBinaryFile());
    // The body is read from here, so the position must be exact: "\r\n" has to be consumed as a
    // pair, while after a lone "\r" the "1" of the data must stay unread.
    EXPECT_EQ(stream.Position(), header.size()) << "line end " << eol.size();
  }
}

TEST(PlyHeader, PropertyLines) {
  struct Case {
    std::string line;
    bool isList;
    Type listType, type;
    std::string name;
  } cases[] = {
      {"property list uchar int vertex_indices", true, Type::UINT8, Type::INT32, "vertex_indices"},
      {"property uint32 id", false, Type::INVALID, Type::UINT32, "id"},
      {"property uint id", false, Type::INVALID, Type::UINT32, "id"},
      {"property int64 t", false, Type::INVALID, Type::INVALID, "t"},
      {"property Float x", false, Type::INVALID, Type::INVALID, "x"},
      {"property float64 ignored words d", false, Type::INVALID, Type::FLOAT64, "d"},
      {"property list ushort float32 values", true, Type::UINT16, Type::FLOAT32, "values"},
      {"property char c", false, Type::INVALID, Type::INT8, "c"},
  };
  // Type words are matched by exact spelling, so "Float" and "int64" give INVALID without stopping
  // the parse. The name is the last word of the line, which is why "float64 ignored words d" still
  // yields "d".
  for (const Case& c : cases) {
    MemoryStream stream(ToBytes("ply\nelement e 1\n" + c.line + "\nend_header\n"));
    PlyFile file;
    file.ParseHeader(stream);
    const PlyProperty& p = file.GetElements().at(0).Properties.at(0);
    EXPECT_EQ(p.IsList, c.isList) << c.line;
    EXPECT_EQ(p.ListType, c.listType) << c.line;
    EXPECT_EQ(p.PropertyType, c.type) << c.line;
    EXPECT_EQ(p.Name, c.name) << c.line;
  }
}

TEST(PlyHeader, FormatsCommentsAndKeywords) {
  MemoryStream stream(
      ToBytes("PLY\nformat binary_big_endian 1.0\ncomment made by scanner\ncomment\nobj_info v 2\n"
              "foo bar\nelement face 2\nend_header\n"));
  PlyFile file;
  EXPECT_FALSE(file.ParseHeader(stream)) << "unknown keyword";
  EXPECT_TRUE(file.IsBinaryFile());
  EXPECT_TRUE(file.IsBigEndianFile());
  EXPECT_EQ(file.GetComments(), (std::vector<std::string>{"made by scanner", ""}));
  EXPECT_EQ(file.GetInfo(), (std::vector<std::string>{"v 2"}));
  ASSERT_EQ(file.GetElements().size(), 1u) << "elements after an unknown line are still read";
  EXPECT_EQ(file.GetElements()[0].Name, "face");

  struct Case {
    std::string format;
    bool binary, big;
  } formats[] = {{"format binary_little_endian 1.0", true, false},
                 {"format binary_big_endian 1.0", true, true},
                 {"format ascii 2.0", false, false},
                 {"format whatever", false, false}};
  // The version number is not checked, and an unrecognised format leaves both flags false, the
  // same as ASCII.
  for (const Case& c : formats) {
    MemoryStream s(ToBytes(c.format + "\nelement v 0\nend_header\n"));
    PlyFile f;
    EXPECT_TRUE(f.ParseHeader(s)) << "no magic line needed";
    EXPECT_EQ(f.IsBinaryFile(), c.binary) << c.format;
    EXPECT_EQ(f.IsBigEndianFile(), c.big) << c.format;
  }
}

TEST(PlyHeader, MalformedLines) {
  {
    MemoryStream s(ToBytes("ply\nelement  vertex 8\nend_header\n"));
    PlyFile f;
    EXPECT_THROW(f.ParseHeader(s), FormatError) << "two spaces: the count is 'vertex'";
  }
  {
    MemoryStream s(ToBytes("ply\nelement vertex\nend_header\n"));
    PlyFile f;
    // A missing count raises a different error from a count that is present but not an integer, as
    // in "2.5" below.
    EXPECT_THROW(f.ParseHeader(s), IndexError);
  }
  {
    MemoryStream s(ToBytes("ply\nelement vertex 2.5\n"));
    PlyFile f;
    EXPECT_THROW(f.ParseHeader(s), FormatError);
  }
  {
    MemoryStream s(ToBytes("ply\nproperty float x\nelement vertex 1\n"));
    PlyFile f;
    try {
      f.ParseHeader(s);
      FAIL() << "property before element";
    } catch (const PlyError& e) {
      EXPECT_STREQ(e.what(), "no elements defined; file is malformed");
    }
  }
  {
    // No end_header: the header ends with the input.
    MemoryStream s(ToBytes("ply\nelement vertex 1\nproperty float x"));
    PlyFile f;
    EXPECT_TRUE(f.ParseHeader(s));
    EXPECT_EQ(f.GetElements().at(0).Properties.at(0).Name, "x");
    EXPECT_EQ(s.Remaining(), 0u);
  }
}

TEST(PlyHelper, HashAndText) {
  EXPECT_EQ(PlyHelper::HashFnv1a(""), 0x811C9DC5u);
  EXPECT_EQ(PlyHelper::HashFnv1a("a"), 0xE40C292Cu);
  // A non-ASCII character hashes as its one UTF-16 code unit (U+00E9).
  EXPECT_EQ(PlyHelper::HashFnv1a("\xC3\xA9"), (0x811C9DC5u ^ 0xE9u) * 0x01000193u);
  // Spaces and line ends separate words and empty pieces are dropped, but a tab does not split
  // here. The element constructor below does end a word at a tab.
  EXPECT_EQ(PlyHelper::SplitString("  1 2\r\n3\t4 "), (std::vector<std::string>{"1", "2", "3\t4"}));
  MemoryStream words(ToBytes("  vertex\t 12 rest"));
  const PlyElement element(words);
  EXPECT_EQ(element.Name, "vertex");
  EXPECT_EQ(element.Size, 12);
  EXPECT_EQ(PlyHelper::Str(Type::UINT8), "uchar");
  EXPECT_EQ(PlyHelper::PropertyTable().at(Type::FLOAT64).Stride, 8);
}

TEST(PlyHeader, WritesRegisteredPropertiesOnly) {
  PlyFile file;
  // The 24 bytes are 2 rows of 3 indices at 4 bytes each. The row count goes into the element
  // line, while the 3 per row is data and does not show in the header.
  file.AddPropertiesToElement("face", {"vertex_indices"}, Type::INT32, 2, std::vector<uint8_t>(24),
                              Type::UINT8, 3);
  file.GetComments().push_back("demo");
  file.GetInfo().push_back("not written");
  // This property has a declaration but no data attached, so the expected text leaves it out, as
  // it does the info line.
  file.GetElements()[0].Properties.emplace_back("declared_only", Type::FLOAT32);
  EXPECT_EQ(file.HeaderText(PlyFormat::BinaryLittleEndian),
            "ply\nformat binary_little_endian 1.0\ncomment demo\nelement face 2\n"
            "property list uchar int vertex_indices\nend_header\n");
}

}  // namespace
}  // namespace Orvanta::Common
