/*
 * Writes a small generated PLY model in text and in both binary byte orders, reads it back and
 * compares the values and then the bytes. MakeSource builds the columns, WriteSource turns them
 * into file bytes, and the tests parse those bytes with a second PlyFile. Reading has a fixed
 * order: parse the header, request the wanted properties, call Read, and only then look at the
 * buffers. The last test writes to disk instead and checks what is left in the directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "import/memory_stream.h"
#include "import/ply/ply_file.h"
#include "import/test/ply_fixture.h"

namespace Orvanta::Common {
namespace {

using Testing::Pack;
using Testing::Values;

// Each member is one flat column. List columns hold their items end to end, and the matching
// counts say where a list stops: counts 3, 4 take faces[0..2] and then faces[3..6]. The counts
// must add up to the size of the item array.
struct Source {
  std::vector<float> xyz;
  std::vector<double> d;
  std::vector<uint8_t> rgba;
  std::vector<int16_t> s;
  std::vector<int32_t> faces;
  std::vector<int32_t> faceCounts;
  std::vector<uint16_t> tags;
  std::vector<int32_t> tagCounts;
};

// The fixed seed makes repeated calls return the same data, which lets two tests use it
// independently. The 50 vertices and 40 faces made here must match the literal counts in
// WriteSource.
Source MakeSource() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> real(-1000, 1000);
  Source src;
  const int vertices = 50;
  for (int i = 0; i < vertices * 3; ++i) src.xyz.push_back(real(rng));
  // These three replace random values with harder ones: 0.1f has no exact binary form, so text
  // needs enough digits to restore it, -0.0f loses its sign unnoticed under ==, and 1e-30f needs
  // an exponent or many decimals.
  src.xyz[0] = 0.1f;
  src.xyz[1] = -0.0f;
  src.xyz[2] = 1e-30f;
  // The exponent runs from -25 to 24, so the column mixes very small and very large magnitudes.
  for (int i = 0; i < vertices; ++i) src.d.push_back(std::ldexp(real(rng), i - 25));
  for (int i = 0; i < vertices * 4; ++i) src.rgba.push_back(static_cast<uint8_t>(rng()));
  for (int i = 0; i < vertices; ++i) src.s.push_back(static_cast<int16_t>(rng()));
  for (int f = 0; f < 40; ++f) {
    const int n = 3 + f % 3;  // triangles, quads and pentagons
    src.faceCounts.push_back(n);
    for (int k = 0; k < n; ++k) src.faces.push_back(static_cast<int32_t>(rng() % vertices));
    // Face 0 gets t = 0, so an empty list, a count with no items after it, is covered too.
    const int t = f % 4;  // lists of 0 to 3 items
    src.tagCounts.push_back(t);
    for (int k = 0; k < t; ++k) src.tags.push_back(static_cast<uint16_t>(rng()));
  }
  return src;
}

std::vector<uint8_t> WriteSource(const Source& src, PlyFormat format) {
  PlyFile file;
  file.GetComments().push_back("round trip");
  file.AddPropertiesToElement("vertex", {"x", "y", "z"}, Type::FLOAT32, 50, Pack(src.xyz),
                              Type::INVALID, 0);
  file.AddPropertiesToElement("vertex", {"d"}, Type::FLOAT64, 50, Pack(src.d), Type::INVALID, 0);
  file.AddPropertiesToElement("vertex", {"red", "green", "blue", "alpha"}, Type::UINT8, 50,
                              src.rgba, Type::INVALID, 0);
  file.AddPropertiesToElement("vertex", {"s"}, Type::INT16, 50, Pack(src.s), Type::INVALID, 0);
  // A list property passes a real count type and one count per face, where the scalar columns pass
  // INVALID and 0. UINT8 is wide enough because no face has more than 5 corners.
  file.AddPropertiesToElement("face", {"vertex_indices"}, Type::INT32, 40, Pack(src.faces),
                              Type::UINT8, src.faceCounts);
  file.AddPropertiesToElement("face", {"tags"}, Type::UINT16, 40, Pack(src.tags), Type::UINT16,
                              src.tagCounts);
  return file.WriteToBytes(format);
}

TEST(PlyRoundTrip, WriteReadWriteIsByteIdentical) {
  const Source src = MakeSource();
  for (PlyFormat format :
       {PlyFormat::Ascii, PlyFormat::BinaryLittleEndian, PlyFormat::BinaryBigEndian}) {
    const std::vector<uint8_t> first = WriteSource(src, format);
    MemoryStream stream(first);
    PlyFile file;
    ASSERT_TRUE(file.ParseHeader(stream));
    EXPECT_EQ(file.IsBinaryFile(), format != PlyFormat::Ascii);
    EXPECT_EQ(file.IsBigEndianFile(), format == PlyFormat::BinaryBigEndian);
    auto xyz = file.RequestPropertiesFromElement("vertex", {"x", "y", "z"});
    auto d = file.RequestPropertiesFromElement("vertex", {"d"});
    auto rgba = file.RequestPropertiesFromElement("vertex", {"red", "green", "blue", "alpha"});
    auto s = file.RequestPropertiesFromElement("vertex", {"s"});
    auto faces = file.RequestPropertiesFromElement("face", {"vertex_indices"});
    auto tags = file.RequestPropertiesFromElement("face", {"tags"});
    file.Read(stream);

    const auto readXyz = Values<float>(xyz->Buffer);
    ASSERT_EQ(readXyz.size(), src.xyz.size());
    for (size_t i = 0; i < readXyz.size(); ++i) {
      // Comparing bit patterns catches a lost sign on -0.0f, which float equality would accept.
      EXPECT_EQ(std::bit_cast<uint32_t>(readXyz[i]), std::bit_cast<uint32_t>(src.xyz[i])) << i;
    }
    EXPECT_EQ(Values<double>(d->Buffer), src.d);
    EXPECT_EQ(Values<uint8_t>(rgba->Buffer), src.rgba);
    EXPECT_EQ(Values<int16_t>(s->Buffer), src.s);
    EXPECT_EQ(Values<int32_t>(faces->Buffer), src.faces);
    EXPECT_EQ(Values<uint16_t>(tags->Buffer), src.tags);
    // Index 1 is "face" because WriteSource adds "vertex" first, and its property 0 is the index
    // list.
    EXPECT_EQ(file.GetElements()[1].Properties[0].ListCounts, src.faceCounts);
    EXPECT_EQ(file.GetComments(), (std::vector<std::string>{"round trip"}));

    // The same object writes back exactly the bytes it read.
    const std::vector<uint8_t> second = file.WriteToBytes(format);
    EXPECT_EQ(second, first) << "format " << static_cast<int>(format);
  }
}

TEST(PlyRoundTrip, ByteOrdersCarryTheSameValues) {
  const Source src = MakeSource();
  const auto little = WriteSource(src, PlyFormat::BinaryLittleEndian);
  const auto big = WriteSource(src, PlyFormat::BinaryBigEndian);
  // Guards the comparison below: if both formats gave the same bytes, equal buffers would prove
  // nothing.
  EXPECT_NE(little, big);
  auto read = [](const std::vector<uint8_t>& bytes) {
    MemoryStream stream(bytes);
    PlyFile file;
    file.ParseHeader(stream);
    auto xyz = file.RequestPropertiesFromElement("vertex", {"x", "y", "z"});
    auto tags = file.RequestPropertiesFromElement("face", {"tags"});
    file.Read(stream);
    // The buffers are taken as raw bytes, so a value left in file order would show up as a
    // difference.
    auto out = Values<uint8_t>(xyz->Buffer);
    auto t = Values<uint8_t>(tags->Buffer);
    out.insert(out.end(), t.begin(), t.end());
    return out;
  };
  EXPECT_EQ(read(little), read(big)) << "buffers are byte-identical after Read";
}

TEST(PlyRoundTrip, WriteFileReplacesTheTargetWhole) {
  // The process id keeps test processes running at the same time out of each other's directory,
  // which the entry count below depends on.
  const auto dir =
      std::filesystem::temp_directory_path() / ("orvanta-ply-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "model.ply";
  { std::ofstream(path) << "old contents"; }
  PlyFile file;
  file.AddPropertiesToElement("vertex", {"x"}, Type::FLOAT32, 1, Pack(std::vector<float>{2.5f}),
                              Type::INVALID, 0);
  file.WriteFile(path, PlyFormat::BinaryBigEndian);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> onDisk{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(onDisk, file.WriteToBytes(PlyFormat::BinaryBigEndian));
  // The directory held only model.ply before the write, so a count of 1 means that the file was
  // replaced and nothing was added beside it.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file left behind";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Orvanta::Common
