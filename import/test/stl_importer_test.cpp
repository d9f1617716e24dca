#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "import/import_error.h"
#include "import/importer/importer_factory.h"
#include "import/importer/stl_importer.h"
#include "import/stl/importer.h"
#include "import/test/import_fixture.h"
#include "import/test/ply_fixture.h"

namespace Orvanta::Common {
namespace {

using Stl::Importer;
using Stl::IndexFormat;
using Stl::STLResult;
using Stl::StlVector3;
using Testing::Bytes;
using Testing::Config;
using Testing::ToBytes;

using Facet = Importer::Facet;

std::vector<uint8_t> BinaryStl(const std::vector<Facet>& facets, const std::string& header,
                               uint32_t announced) {
  Bytes b;
  std::string h = header;
  h.resize(80, ' ');
  b.Text(h);
  b.Put<uint32_t>(announced);
  for (const Facet& f : facets) {
    for (const Vector3& v : {f.normal, f.a, f.b, f.c}) b.F(v.x).F(v.y).F(v.z);
    b.Put<uint16_t>(0);
  }
  return b.Get();
}

std::vector<uint8_t> BinaryStl(const std::vector<Facet>& facets) {
  return BinaryStl(facets, "binary", static_cast<uint32_t>(facets.size()));
}

std::vector<STLResult> Read(const std::vector<uint8_t>& bytes, bool smooth = true,
                            IndexFormat format = IndexFormat::UInt32) {
  MemoryStream stream(bytes);
  return Importer::Import(stream, smooth, format);
}

const std::vector<Facet> kTwo = {{{0, 0, 1}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
                                 {{0, 1, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}};

TEST(StlReader, TwoTrianglesShareAnEdgeInBothForms) {
  MemoryStream ascii = MemoryStream::FromFile(Testing::FixturePath("two_triangles.stl"));
  EXPECT_FALSE(Importer::IsBinary(ascii));
  const auto fromText = Importer::Import(ascii, true, IndexFormat::UInt32);
  const auto fromBinary = Read(BinaryStl(kTwo, "80 spaces, no solid", 2));
  for (const auto* meshes : {&fromText, &fromBinary}) {
    ASSERT_EQ(meshes->size(), 1u);
    const STLResult& m = meshes->front();
    EXPECT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.triangles, (std::vector<int32_t>{0, 1, 2, 1, 2, 3}));
    const float s = 1 / std::sqrt(2.0f);
    EXPECT_EQ(m.normals[0], (Vector3{0, 0, 1}));
    EXPECT_FLOAT_EQ(m.normals[1].y, s);
    EXPECT_FLOAT_EQ(m.normals[1].z, s);
    EXPECT_EQ(m.normals[1], m.normals[2]);
    EXPECT_EQ(m.normals[3], (Vector3{0, 1, 0}));
  }
}

TEST(StlReader, ChoosingTheForm) {
  std::string spaces(80, ' ');
  EXPECT_TRUE(Importer::IsBinary(MemoryStream(BinaryStl(kTwo, spaces, 2)))) << "no zero, no solid";
  EXPECT_TRUE(Importer::IsBinary(MemoryStream(BinaryStl(kTwo, std::string("solid\0x", 7), 2))));
  auto solidHeader = BinaryStl(kTwo, "solid but binary", 2);
  EXPECT_FALSE(Importer::IsBinary(MemoryStream(solidHeader))) << "solid without a zero byte";
  std::vector<uint8_t> small(129, 0);
  EXPECT_FALSE(Importer::IsBinary(MemoryStream(small))) << "129 bytes are always text";
  EXPECT_THROW(ImporterFactory::CreateImporter(Config(small, FileType::STL))->Import(),
               ImportError);
}

TEST(StlReader, BinaryCountsMustFitTheFile) {
  std::vector<Facet> fifty(50, kTwo[0]);
  for (uint32_t announced : {100u, 51u, 0xFFFFFFFFu}) {
    try {
      Read(BinaryStl(fifty, "binary", announced));
      FAIL() << announced;
    } catch (const TruncatedDataError& e) {
      EXPECT_STREQ(e.what(), "The stl file is error");
    }
  }
  EXPECT_EQ(Read(BinaryStl(fifty, "binary", 50)).size(), 1u);
  EXPECT_TRUE(Read(BinaryStl({}, "binary", 0)).empty()) << "no facets, no mesh";
}

TEST(StlReader, ZeroNormalSums) {
  const std::vector<Facet> opposite = {{{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                       {{0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}}};
  const STLResult m = Read(BinaryStl(opposite)).front();
  EXPECT_EQ(m.vertices.size(), 3u);
  for (const Vector3& n : m.normals) EXPECT_EQ(n, (Vector3{0, 0, 0}));
}

TEST(StlReader, KeysWeldEqualPositions) {
  EXPECT_EQ(StlVector3(0, 0, 0).GetHashCode(), 59319u);
  EXPECT_EQ(StlVector3(-0.0f, 0, 0).GetHashCode(), 59319u);
  EXPECT_TRUE(StlVector3(-0.0f, 0, 0) == StlVector3(0, 0, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(StlVector3(nan, 0, 0).GetHashCode(), StlVector3(-nan, 0, 0).GetHashCode());
  EXPECT_FALSE(StlVector3(nan, 0, 0) == StlVector3(nan, 0, 0));
  EXPECT_TRUE(StlVector3(1000, 0, 0) == StlVector3(1000.0005f, 0, 0)) << "relative tolerance";
  EXPECT_FALSE(StlVector3(1, 0, 0) == StlVector3(1.01f, 0, 0));

  // Corners one float step apart are welded only when their scaled patterns hash alike.
  const float a = 1.0f, b = std::nextafter(1.0f, 2.0f);
  const bool sameHash = StlVector3(a, 0, 0).GetHashCode() == StlVector3(b, 0, 0).GetHashCode();
  const std::vector<Facet> facets = {{{0, 0, 1}, {a, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                     {{0, 0, 1}, {b, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(Read(BinaryStl(facets)).front().vertices.size(), sameHash ? 3u : 4u);
  // NaN corners never weld.
  const std::vector<Facet> nans = {{{0, 0, 1}, {nan, 0, 0}, {nan, 0, 0}, {0, 0, 1}}};
  EXPECT_EQ(Read(BinaryStl(nans)).front().vertices.size(), 3u);
}

// A fan around one centre: every facet shares the centre, the rest are unique.
std::vector<Facet> Fan(int count) {
  std::vector<Facet> facets;
  for (int i = 0; i < count; ++i) {
    const float a = static_cast<float>(i);
    facets.push_back({{0, 0, 1}, {0, 0, 0}, {a + 1, 1, 0}, {a + 1, 2, 0}});
  }
  return facets;
}

TEST(StlReader, SixteenBitIndicesSplitMeshesWithFileWideNormals) {
  const std::vector<Facet> fan = Fan(40000);  // 80001 vertices: more than 65535
  const auto meshes = Read(BinaryStl(fan), true, IndexFormat::UInt16);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0].vertices.size(), 65533u) << "closed when three more could overflow";
  EXPECT_EQ(meshes[0].triangles.size() + meshes[1].triangles.size(), 3u * 40000);
  EXPECT_EQ(meshes[1].vertices[0], (Vector3{0, 0, 0})) << "the centre starts the second mesh";
  EXPECT_EQ(meshes[1].normals[0], (Vector3{0, 0, 1}));
  size_t vertices = 0;
  for (const auto& m : meshes) {
    vertices += m.vertices.size();
    for (int32_t i : m.triangles) ASSERT_LT(static_cast<size_t>(i), m.vertices.size());
  }
  EXPECT_EQ(vertices, 80001u + 1) << "the centre is in both meshes";

  // Below the limit the 16-bit form is one mesh equal to the 32-bit one.
  const auto small16 = Read(BinaryStl(Fan(100)), true, IndexFormat::UInt16);
  const auto small32 = Read(BinaryStl(Fan(100)), true, IndexFormat::UInt32);
  ASSERT_EQ(small16.size(), 1u);
  EXPECT_EQ(small16[0].vertices, small32[0].vertices);
  EXPECT_EQ(small16[0].normals, small32[0].normals);
  EXPECT_EQ(small16[0].triangles, small32[0].triangles);
}

TEST(StlReader, HardMeshesKeepFacetNormals) {
  const auto meshes = Read(BinaryStl(kTwo), false);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0].vertices.size(), 6u);
  EXPECT_EQ(meshes[0].triangles, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(meshes[0].normals[4], (Vector3{0, 1, 0}));
  const auto split =
      Read(BinaryStl(std::vector<Facet>(21846, kTwo[0])), false, IndexFormat::UInt16);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].vertices.size(), 65535u);
  EXPECT_EQ(split[1].triangles, (std::vector<int32_t>{0, 1, 2}));
}

TEST(StlReader, AsciiLines) {
  struct Case {
    std::string text;
    size_t facets;
    Vector3 firstA, normal;
  } cases[] = {
      {"solid s\r\nfacet normal 0 0 1\r\nouter loop\r\nvertex 1 2 3\r\nvertex 4 5 6\r\nvertex 7 8 "
       "9\r\nvertex 9 9 9\r\nendloop\r\nendfacet\r\nendsolid s\r\n",
       1,
       {1, 2, 3},
       {0, 0, 1}},
      {"solid s\n\tfacet normal 1e0 x 0\n outer loop\n vertex 1 2 3 4\n endloop\n endfacet\n"
       "endsolid\nsolid t\nfacet normal 0 0 1\nouter loop\nvertex 5 5 5\nendloop\nendfacet\n",
       1,
       {1, 2, 3},
       {1, 0, 0}},
      {"solid\nfacet normal 0 0 1\nendfacet\nfacet normal 0 1 0\nouter loop\nvertex 3 3 3\n"
       "endloop\nendfacet\n",
       2,
       {0, 0, 0},
       {0, 0, 1}},
  };
  for (const Case& c : cases) {
    MemoryStream stream(ToBytes(c.text));
    const auto facets = Importer::ReadAsciiFacets(stream);
    ASSERT_EQ(facets.size(), c.facets) << c.text;
    EXPECT_EQ(facets[0].a, c.firstA) << c.text;
    EXPECT_EQ(facets[0].normal, c.normal) << c.text;
  }
  // Corners not given keep those of the facet before.
  MemoryStream keep(
      ToBytes("solid\nfacet normal 0 0 1\nouter loop\nvertex 1 1 1\nvertex 2 2 2\n"
              "vertex 3 3 3\nendloop\nendfacet\nfacet normal 0 0 1\nouter loop\n"
              "vertex 4 4 4\nendloop\nendfacet\nendsolid\n"));
  const auto kept = Importer::ReadAsciiFacets(keep);
  EXPECT_EQ(kept[1].a, (Vector3{4, 4, 4}));
  EXPECT_EQ(kept[1].c, (Vector3{3, 3, 3}));
  MemoryStream few(ToBytes("solid\nfacet normal 0 0 1\nouter loop\nvertex 1 2\n"));
  EXPECT_THROW(Importer::ReadAsciiFacets(few), IndexError);
}

ImportMeshResult ImportStl(const std::vector<uint8_t>& bytes) {
  return ImporterFactory::CreateImporter(Config(bytes, FileType::STL))->Import();
}

TEST(StlImporter, ConvertsAndReversesTheIndexArray) {
  const std::vector<Facet> one = {{{0, 0, 1}, {10, 20, 30}, {0, 0, 0}, {1, 0, 0}}};
  const ImportMeshResult r = ImportStl(BinaryStl(one));
  EXPECT_EQ(r.MeshVertices->at(0), (Vector3{10 * 0.001f, 30 * 0.001f, 20 * 0.001f}));
  EXPECT_EQ(r.MeshNormals->at(0), (Vector3{0, 1, 0}));
  EXPECT_EQ(*r.MeshTriangles, (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(r.MeshName, "Unknow");
  EXPECT_EQ(r.ObjectType, ObjectType::TRIMESH);
  EXPECT_EQ(r.TissueType, -1);
  EXPECT_EQ(r.ObjectVolume, 0);
  EXPECT_FALSE(r.MeshColors || r.MeshGlobalColor);

  ImporterConfig named = Config(BinaryStl(kTwo), FileType::STL);
  named.MeshName = "liver";
  const ImportMeshResult two = ImporterFactory::CreateImporter(named)->Import();
  EXPECT_EQ(two.MeshName, "liver");
  EXPECT_EQ(*two.MeshTriangles, (std::vector<int32_t>{3, 2, 1, 2, 1, 0}));
}

TEST(StlImporter, Errors) {
  auto message = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const ImportError& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(message([] { ImportStl(ToBytes("solid empty\nendsolid empty\n")); }),
            "The stl file is error");
  EXPECT_EQ(message([] { ImportStl(BinaryStl(std::vector<Facet>(50, kTwo[0]), "b", 100)); }),
            "The stl file is error");
  EXPECT_EQ(message([] { StlImporter(Config(BinaryStl(kTwo), FileType::PLY)).Import(); }),
            "_config.MeshFileType is not STL");
  EXPECT_THROW(StlImporter(ImporterConfig(nullptr, FileType::STL, Testing::Material())).Import(),
               ArgumentNullError);
}

}  // namespace
}  // namespace Orvanta::Common
