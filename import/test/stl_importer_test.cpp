/*
 * Exercises STL reading on byte streams built in memory, first at the level of Importer and then
 * through StlImporter and the factory. BinaryStl encodes facets, Read imports them, and the tests
 * check the vertices, normals and indices of the resulting meshes. The smooth path merges equal
 * corners and combines their normals, while the hard path keeps three vertices per facet. For
 * large inputs the one-thread import is the reference, and imports with more threads must match it
 * bit for bit, with or without a Finish step. The StlImporter tests then check scaling, axis
 * order, index reversal and error messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "import/import_error.h"
#include "import/importer/importer_factory.h"
#include "import/importer/stl_importer.h"
#include "import/stl/importer.h"
#include "import/test/error_message.h"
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
using Testing::ErrorMessage;
using Testing::ToBytes;

using Facet = Importer::Facet;

// Lays out the 80-byte header, the facet count and then 50 bytes per facet: twelve floats and a
// two-byte field. Two facets give 84 + 2 x 50 = 184 bytes. The announced count is a separate
// argument so that a test can make it disagree with the facets present.
std::vector<uint8_t> BinaryStl(const std::vector<Facet>& facets, const std::string& header,
                               uint32_t announced) {
  Bytes b;
  std::string h = header;
  // Pads or cuts to exactly 80 bytes. The padding is spaces because a zero byte in the header
  // affects whether the data is taken as binary.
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

// The second facet starts with the last two corners of the first, so (10,0,0) and (0,10,0) form
// the shared edge.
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
    // Vertices are numbered in order of first appearance: the second facet reuses 1 and 2, and
    // only its last corner adds a new vertex, 3.
    EXPECT_EQ(m.triangles, (IndexArray{0, 1, 2, 1, 2, 3}));
    // A shared corner sums (0,0,1) and (0,1,0) to (0,1,1), whose length is the square root of 2,
    // so y and z both become about 0.7071 once normalised.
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
  // The explicit length 7 keeps the embedded zero and the x after it; without it the string would
  // end at "solid".
  EXPECT_TRUE(Importer::IsBinary(MemoryStream(BinaryStl(kTwo, std::string("solid\0x", 7), 2))));
  // Here the header holds no zero byte. The zeros further on, in the count and the coordinates, do
  // not turn the choice to binary.
  auto solidHeader = BinaryStl(kTwo, "solid but binary", 2);
  EXPECT_FALSE(Importer::IsBinary(MemoryStream(solidHeader))) << "solid without a zero byte";
  std::vector<uint8_t> small(129, 0);
  EXPECT_FALSE(Importer::IsBinary(MemoryStream(small))) << "129 bytes are always text";
  EXPECT_THROW(ImporterFactory::CreateImporter(Config(small, FileType::STL))->Import(),
               ImportError);
}

TEST(StlReader, BinaryCountsMustFitTheFile) {
  std::vector<Facet> fifty(50, kTwo[0]);
  // The 50 facets take 2584 bytes. A count of 51 is one facet too many, and 0xFFFFFFFF would be -1
  // if it were ever held as a signed 32-bit number, so the size check must cope with that too.
  for (uint32_t announced : {100u, 51u, 0xFFFFFFFFu}) {
    try {
      Read(BinaryStl(fifty, "binary", announced));
      // Reached only when Read returns without throwing. An exception of another type is not
      // caught here and also fails the test.
      FAIL() << announced;
    } catch (const TruncatedDataError& e) {
      EXPECT_STREQ(e.what(), "The stl file is error");
    }
  }
  EXPECT_EQ(Read(BinaryStl(fifty, "binary", 50)).size(), 1u);
  EXPECT_TRUE(Read(BinaryStl({}, "binary", 0)).empty()) << "no facets, no mesh";
}

TEST(StlReader, ZeroNormalSums) {
  // Both facets use the same three corners in opposite winding, so each vertex sums (0,0,1) and
  // (0,0,-1) to zero. Dividing by that zero length would give NaN; the expected normal stays
  // (0,0,0).
  const std::vector<Facet> opposite = {{{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                       {{0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}}};
  const STLResult m = Read(BinaryStl(opposite)).front();
  EXPECT_EQ(m.vertices.size(), 3u);
  for (const Vector3& n : m.normals) EXPECT_EQ(n, (Vector3{0, 0, 0}));
}

TEST(StlReader, KeysWeldEqualPositions) {
  EXPECT_EQ(StlVector3(0, 0, 0).GetHashCode(), 59319u);
  // The two zeros compare equal, so they must hash alike as well, or a lookup by hash would never
  // bring them together.
  EXPECT_EQ(StlVector3(-0.0f, 0, 0).GetHashCode(), 59319u);
  EXPECT_TRUE(StlVector3(-0.0f, 0, 0) == StlVector3(0, 0, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN hashes the same whatever its sign, yet the next check shows that it does not equal even
  // itself, so an equal hash alone does not join two corners.
  EXPECT_EQ(StlVector3(nan, 0, 0).GetHashCode(), StlVector3(-nan, 0, 0).GetHashCode());
  EXPECT_FALSE(StlVector3(nan, 0, 0) == StlVector3(nan, 0, 0));
  // The difference is about 5e-7 of the value and counts as equal, while 1 against 1.01 below
  // differs by about 1e-2 and does not.
  EXPECT_TRUE(StlVector3(1000, 0, 0) == StlVector3(1000.0005f, 0, 0)) << "relative tolerance";
  EXPECT_FALSE(StlVector3(1, 0, 0) == StlVector3(1.01f, 0, 0));

  // Corners one float step apart are welded only when their scaled patterns hash alike.
  const float a = 1.0f, b = std::nextafter(1.0f, 2.0f);
  // The expected count is taken from the hash instead of being fixed. The facets share two
  // corners, so welding a with b leaves 3 vertices and keeping them apart leaves 4.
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
    // A fan of n facets has 2n + 1 distinct corners, so 100 facets give 201. The integers used as
    // x are exact in float, so no two outer corners round to the same position.
    facets.push_back({{0, 0, 1}, {0, 0, 0}, {a + 1, 1, 0}, {a + 1, 2, 0}});
  }
  return facets;
}

TEST(StlReader, SixteenBitIndicesSplitMeshesWithFileWideNormals) {
  const std::vector<Facet> fan = Fan(40000);  // 80001 vertices: more than 65535
  const auto meshes = Read(BinaryStl(fan), true, IndexFormat::UInt16);
  ASSERT_EQ(meshes.size(), 2u);
  // The first facet adds three vertices and each later one adds two, so k facets give 2k + 1. At k
  // = 32766 that is 65533, and three more would make 65536, past the limit of 65535.
  EXPECT_EQ(meshes[0].vertices.size(), 65533u) << "closed when three more could overflow";
  EXPECT_EQ(meshes[0].triangles.size() + meshes[1].triangles.size(), 3u * 40000);
  EXPECT_EQ(meshes[1].vertices[0], (Vector3{0, 0, 0})) << "the centre starts the second mesh";
  EXPECT_EQ(meshes[1].normals[0], (Vector3{0, 0, 1}));
  size_t vertices = 0;
  for (const auto& m : meshes) {
    vertices += m.vertices.size();
    // Indices start again in each mesh, so they are checked against that mesh's own vertex count
    // and not against the total.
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
  EXPECT_EQ(meshes[0].triangles, (IndexArray{0, 1, 2, 3, 4, 5}));
  // Vertex 4 is the second corner of the second facet. Its position is also in the first facet,
  // but it keeps only its own facet's normal.
  EXPECT_EQ(meshes[0].normals[4], (Vector3{0, 1, 0}));
  // A hard facet always takes three vertices, so 21845 facets fill the first mesh to exactly 65535
  // and the last facet opens a second one with indices from 0.
  const auto split =
      Read(BinaryStl(std::vector<Facet>(21846, kTwo[0])), false, IndexFormat::UInt16);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].vertices.size(), 65535u);
  EXPECT_EQ(split[1].triangles, (IndexArray{0, 1, 2}));
}

TEST(StlReader, AsciiLines) {
  // Only the first facet is compared in detail. The first case has CRLF line ends and a fourth
  // vertex line that is ignored. The second reads the word x as 0, drops a fourth number, and
  // stops before the second solid. The third has a facet without a loop, which still counts and
  // has zero corners.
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
  // The second facet gives one vertex line, which sets a alone, so c still holds the third corner
  // of the first facet.
  EXPECT_EQ(kept[1].c, (Vector3{3, 3, 3}));
  // A vertex line with fewer than three numbers is an error, unlike a missing vertex line, which
  // is accepted.
  MemoryStream few(ToBytes("solid\nfacet normal 0 0 1\nouter loop\nvertex 1 2\n"));
  EXPECT_THROW(Importer::ReadAsciiFacets(few), IndexError);
}

// --- Parallel welding ------------------------------------------------------------------

// A noisy torus of about `facets` facets in grid order. `edit` may change each corner,
// given the index of its grid vertex.
using CornerEdit = std::function<void(Vector3&, size_t, std::mt19937&)>;
// Picks a grid of u rings with w points each, so that 2 x u x w comes close to the requested
// count. For 60 facets w is 3 and u is 10, giving 30 vertices and exactly 60 facets. Integer
// division can leave the result short: 700000 gives 374 by 935 points and 699380 facets. Callers
// that need an exact count must trim a longer torus.
std::vector<Facet> Torus(size_t facets, const CornerEdit& edit) {
  const size_t w = std::max<size_t>(3, static_cast<size_t>(std::sqrt(facets / 5.0)));
  const size_t u = std::max<size_t>(3, facets / 2 / w);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<Vector3> grid;
  for (size_t i = 0; i < u; ++i) {
    for (size_t j = 0; j < w; ++j) {
      const double a = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(u);
      const double b = 6.283185307179586 * static_cast<double>(j) / static_cast<double>(w);
      const double r = 20 + noise(rng), ring = 60 + r * std::cos(b);
      Vector3 p{static_cast<float>(ring * std::cos(a)), static_cast<float>(ring * std::sin(a)),
                static_cast<float>(r * std::sin(b))};
      grid.push_back(p);
    }
  }
  std::vector<Facet> out;
  for (size_t i = 0; i < u && out.size() < facets; ++i) {
    for (size_t j = 0; j < w && out.size() < facets; ++j) {
      const auto at = [&](size_t ii, size_t jj) {
        // The modulo joins the last row and column to the first, so an untrimmed torus has no
        // border and each vertex is met by six facets.
        const size_t index = (ii % u) * w + (jj % w);
        Vector3 p = grid[index];
        // The edit works on a copy, once per corner, so facets meeting at one grid vertex can
        // receive different values, such as opposite signs of zero. An empty function leaves the
        // corner as it is.
        if (edit) edit(p, index, rng);
        return p;
      };
      const Vector3 n{noise(rng), noise(rng), 1};
      out.push_back({n, at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      // The second half of the grid cell is added only if there is room, so an odd request is not
      // overshot.
      if (out.size() < facets) out.push_back({n, at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return out;
}

// Bytes are compared because == would call 0.0 and -0.0 equal and would reject identical NaNs. A
// failed ASSERT here returns only from this helper, so the calling test goes on.
template <class Array>
void ExpectSameBits(const Array& single, const Array& parallel, const std::string& what) {
  using T = typename Array::value_type;
  ASSERT_EQ(single.size(), parallel.size()) << what;
  for (size_t i = 0; i < single.size(); ++i) {
    ASSERT_EQ(std::memcmp(&single[i], &parallel[i], sizeof(T)), 0) << what << " at " << i;
  }
}

// Finishing while the mesh is written equals finishing the single pass's mesh afterwards.
const Importer::Finish kHalveAndReverse = {
    [](Vector3* vertices, Vector3* normals, size_t n) {
      // Each point is changed on its own, so the result does not depend on how the vertices are
      // divided into ranges. It must run exactly once per point: a second pass would quarter the
      // position and turn normal.x back.
      for (size_t i = 0; i < n; ++i) {
        vertices[i] = {vertices[i].x * 0.5f, vertices[i].y * 0.5f, vertices[i].z * 0.5f};
        normals[i] = {-normals[i].x, normals[i].y, normals[i].z};
      }
    },
    true};

// Builds the expected mesh from an unfinished one: the point step runs over the whole arrays and
// then the entire index array is reversed. Indices 0 1 2 1 2 3 become 3 2 1 2 1 0, which reverses
// both the facet order and the winding.
void ExpectFinished(const STLResult& single, const STLResult& finished, const std::string& what) {
  STLResult expected = single;
  kHalveAndReverse.points(expected.vertices.data(), expected.normals.data(),
                          expected.vertices.size());
  std::reverse(expected.triangles.begin(), expected.triangles.end());
  ExpectSameBits(expected.vertices, finished.vertices, what + "finished vertices");
  ExpectSameBits(expected.normals, finished.normals, what + "finished normals");
  ExpectSameBits(expected.triangles, finished.triangles, what + "finished triangles");
}

// Float addition depends on order, so equal bits require the parallel path to add each vertex's
// normals as the single pass does, besides choosing the same vertices and numbering. The cases
// vary sharing, signed zeros, NaN, infinity and near-equal keys, since these could expose a
// different order or match.
TEST(StlReader, ParallelWeldingEqualsTheSinglePassBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const size_t n = 3 * Importer::ParallelWeldFacets;
  const auto ShuffledTorus = [](size_t facets) {
    std::vector<Facet> shuffled = Torus(facets, nullptr);
    // Shuffling scatters the facets around a vertex through the whole file, whereas grid order
    // keeps many of them close together.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    return shuffled;
  };
  std::vector<Facet> duplicates;  // 60 facets over and over: few vertices, long sums
  const std::vector<Facet> few = Torus(60, nullptr);
  while (duplicates.size() < n) duplicates.insert(duplicates.end(), few.begin(), few.end());
  std::vector<Facet> infinite = Torus(n, [&](Vector3& p, size_t vertex, std::mt19937& rng) {
    // The sign is drawn per corner, so one grid vertex can appear at both infinities, which are
    // different positions.
    if (vertex % 50 == 0) p.y = rng() % 2 ? inf : -inf;
  });
  for (size_t f = 0; f < infinite.size(); f += 97) infinite[f].normal.x = nan;  // NaN sums too
  std::vector<Facet> atThreshold = Torus(2 * Importer::ParallelWeldFacets, nullptr);
  // Cutting down a torus of about twice the size gives exactly the threshold count, which asking
  // for that count directly might miss. The cut leaves a border, so this case is not marked
  // closed.
  atThreshold.resize(Importer::ParallelWeldFacets);

  struct Case {
    std::string name;
    std::vector<Facet> facets;
    bool closed;  // a whole torus: one vertex per two facets
  } cases[] = {
      {"noisy torus", Torus(n, nullptr), true},
      {"shuffled torus", ShuffledTorus(n), true},
      {"duplicate facets", duplicates, false},
      {"signed zeros",
       Torus(n,
             [](Vector3& p, size_t vertex, std::mt19937& rng) {
               // Vertices on the planes through 0, the sign random per corner.
               if (vertex % 2) p.z = rng() % 2 ? 0.0f : -0.0f;
               if (vertex % 4 == 0) p.x = rng() % 2 ? 0.0f : -0.0f;
             }),
       false},
      {"NaN coordinates",
       Torus(n,
             [&](Vector3& p, size_t vertex, std::mt19937&) {
               if (vertex % 40 == 0) p.x = nan;
             }),
       false},
      {"infinite coordinates", infinite, false},
      {"keys a few steps apart",  // equal within the tolerance, most not bit-equal
       Torus(n,
             [](Vector3& p, size_t, std::mt19937& rng) {
               // 1.9 x 2^k: scaling by 10000 crosses a power of two, so neighbouring floats
               // often share a hash; each corner drifts by up to two steps.
               p = {std::round(p.x) * 1.9f, std::round(p.y) * 1.9f, 1.9f * 64};
               // Rounding x and y and using one z for the whole torus can put different grid
               // vertices on the same starting position, before the steps separate their corners
               // again.
               for (float* c : {&p.x, &p.y, &p.z}) {
                 for (uint32_t k = rng() % 3; k > 0; --k) *c = std::nextafter(*c, 1e9f);
               }
             }),
       false},
      {"all of these, with keys a step apart",  // the tolerance match takes the other path
       Torus(n,
             [&](Vector3& p, size_t vertex, std::mt19937& rng) {
               if (vertex % 40 == 0) p.x = nan;
               if (vertex % 50 == 1) p.y = rng() % 2 ? inf : -inf;
               if (vertex % 2) p.z = rng() % 2 ? 0.0f : -0.0f;
               // This runs last and overrides y: vertex 351 fits both this test and the one for
               // infinity, and ends up near 30.4.
               if (vertex % 9 == 0) {
                 p.y = 1.9f * 16;
                 for (uint32_t k = rng() % 3; k > 0; --k) p.y = std::nextafter(p.y, 1e9f);
               }
             }),
       false},
      {"at the threshold", atThreshold, false},
      // Too many chunks to mark which keys they share: all keys are merged.
      {"shuffled, many chunks", ShuffledTorus(200000), true},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = BinaryStl(c.facets);
    MemoryStream one(bytes);
    // One thread gives the reference mesh that the runs with 2, 5 and 8 threads are held to.
    const std::vector<STLResult> single = Importer::Import(one, true, IndexFormat::UInt32, 1);
    ASSERT_EQ(single.size(), 1u) << c.name;
    if (c.closed) {
      // In a closed triangle torus the vertices are half the facets, so this confirms that the
      // reference itself welded each grid vertex into one. The checks below only compare runs with
      // each other.
      EXPECT_EQ(2 * single[0].vertices.size(), c.facets.size()) << c.name;
    }
    for (size_t threads : {2, 5, 8}) {
      MemoryStream stream(bytes);
      const std::vector<STLResult> parallel =
          Importer::Import(stream, true, IndexFormat::UInt32, threads);
      ASSERT_EQ(parallel.size(), 1u) << c.name;
      const std::string what = c.name + ", " + std::to_string(threads) + " threads: ";
      ExpectSameBits(single[0].vertices, parallel[0].vertices, what + "vertices");
      ExpectSameBits(single[0].normals, parallel[0].normals, what + "normals");
      ExpectSameBits(single[0].triangles, parallel[0].triangles, what + "triangles");
      MemoryStream again(bytes);
      const std::vector<STLResult> finished =
          Importer::Import(again, true, IndexFormat::UInt32, threads, kHalveAndReverse);
      ASSERT_EQ(finished.size(), 1u) << c.name;
      ExpectFinished(single[0], finished[0], what);
    }
  }

  // The text form welds its facets the same way.
  std::string text = "solid torus\n";
  const auto put = [&](const char* word, const Vector3& v) {
    char number[32];
    text += word;
    for (float x : {v.x, v.y, v.z}) {
      text += ' ';
      // to_chars writes the shortest digits that still identify the float and ignores the locale.
      // It adds no terminating zero, so the returned pointer marks the end of the number.
      text.append(number, std::to_chars(number, number + sizeof(number), x).ptr);
    }
    text += '\n';
  };
  for (const Facet& f : Torus(n, nullptr)) {
    put("facet normal", f.normal);
    text += "outer loop\n";
    for (const Vector3& v : {f.a, f.b, f.c}) put("vertex", v);
    text += "endloop\nendfacet\n";
  }
  MemoryStream one(ToBytes(text)), four(ToBytes(text));
  const std::vector<STLResult> single = Importer::Import(one, true, IndexFormat::UInt32, 1);
  const std::vector<STLResult> parallel = Importer::Import(four, true, IndexFormat::UInt32, 4);
  ASSERT_EQ(single.size(), 1u);
  ASSERT_EQ(parallel.size(), 1u);
  ExpectSameBits(single[0].vertices, parallel[0].vertices, "text: vertices");
  ExpectSameBits(single[0].normals, parallel[0].normals, "text: normals");
  ExpectSameBits(single[0].triangles, parallel[0].triangles, "text: triangles");
}

ImportMeshResult ImportStl(const std::vector<uint8_t>& bytes) {
  return ImporterFactory::CreateImporter(Config(bytes, FileType::STL))->Import();
}

TEST(StlImporter, ConvertsAndReversesTheIndexArray) {
  const std::vector<Facet> one = {{{0, 0, 1}, {10, 20, 30}, {0, 0, 0}, {1, 0, 0}}};
  const ImportMeshResult r = ImportStl(BinaryStl(one));
  // The point is scaled by 0.001 and its y and z change places. The expected values are multiplied
  // in float as well, so that both sides round alike.
  EXPECT_EQ(r.MeshVertices->at(0), (Vector3{10 * 0.001f, 30 * 0.001f, 20 * 0.001f}));
  EXPECT_EQ(r.MeshNormals->at(0), (Vector3{0, 1, 0}));
  // Swapping two axes mirrors the mesh, and reversing the indices flips the winding to make up for
  // it.
  EXPECT_EQ(*r.MeshTriangles, (IndexArray{2, 1, 0}));
  EXPECT_EQ(r.MeshName, "Unknow");
  EXPECT_EQ(r.ObjectType, ObjectType::TRIMESH);
  EXPECT_EQ(r.TissueType, -1);
  EXPECT_EQ(r.ObjectVolume, 0);
  EXPECT_FALSE(r.MeshColors || r.MeshGlobalColor);

  ImporterConfig named = Config(BinaryStl(kTwo), FileType::STL);
  named.MeshName = "liver";
  const ImportMeshResult two = ImporterFactory::CreateImporter(named)->Import();
  EXPECT_EQ(two.MeshName, "liver");
  EXPECT_EQ(*two.MeshTriangles, (IndexArray{3, 2, 1, 2, 1, 0}));
}

// Meshes whose indices are too many to keep apart are welded in place and reversed after,
// split meshes and hard ones are finished each.
TEST(StlReader, FinishingLargeSplitAndHardMeshes) {
  // Asks for 700000 facets and gets 699380, which is 2098140 indices.
  const std::vector<uint8_t> large = BinaryStl(Torus(700000, nullptr));
  MemoryStream one(large), three(large);
  const std::vector<STLResult> single = Importer::Import(one, true, IndexFormat::UInt32, 1);
  const std::vector<STLResult> finished =
      Importer::Import(three, true, IndexFormat::UInt32, 3, kHalveAndReverse);
  ASSERT_EQ(single.size(), 1u);
  ASSERT_EQ(finished.size(), 1u);
  ExpectFinished(single[0], finished[0], "in place: ");

  // The smooth form has more vertices than 16-bit indices can address, and the hard form has three
  // per facet, so both must split.
  const std::vector<uint8_t> bytes = BinaryStl(Torus(140000, nullptr));  // 70000 vertices
  for (bool smooth : {true, false}) {
    MemoryStream plain(bytes), asked(bytes);
    const std::vector<STLResult> meshes = Importer::Import(plain, smooth, IndexFormat::UInt16, 1);
    const std::vector<STLResult> done =
        Importer::Import(asked, smooth, IndexFormat::UInt16, 2, kHalveAndReverse);
    ASSERT_GE(meshes.size(), 2u);
    ASSERT_EQ(done.size(), meshes.size());
    for (size_t m = 0; m < meshes.size(); ++m) {
      // Each mesh is compared with its own counterpart: the reversal stays inside a mesh and the
      // order of the meshes does not change.
      ExpectFinished(meshes[m], done[m], (smooth ? "split " : "hard ") + std::to_string(m) + ": ");
    }
  }
}

// Large meshes are converted and reversed in ranges: the same as converting the single
// pass's mesh, the middle index of an odd count staying in place.
TEST(StlImporter, LargeMeshesConvertAndReverseInRanges) {
  std::vector<Facet> facets = Torus(3 * Importer::ParallelWeldFacets, nullptr);
  // An even size loses one facet and an odd size stays: 10 becomes 9, and 9 remains 9. Three times
  // an odd number is odd, so the index array has a middle element.
  facets.resize(facets.size() - 1 + facets.size() % 2);  // an odd facet count
  const std::vector<uint8_t> bytes = BinaryStl(facets);
  MemoryStream stream{std::span<const uint8_t>(bytes)};
  const std::vector<STLResult> single = Importer::Import(stream, true, IndexFormat::UInt32, 1);
  const ImportMeshResult r = ImportStl(bytes);
  ASSERT_EQ(single.size(), 1u);
  ASSERT_EQ(r.MeshVertices->size(), single[0].vertices.size());
  // Mismatches are counted and checked once at the end, so a broken conversion reports one number
  // instead of a failure per vertex.
  size_t wrong = 0;
  for (size_t i = 0; i < single[0].vertices.size(); ++i) {
    const Vector3 p = single[0].vertices[i], n = single[0].normals[i];
    wrong += (*r.MeshVertices)[i] != Vector3{p.x * 0.001f, p.z * 0.001f, p.y * 0.001f};
    wrong += (*r.MeshNormals)[i] != Vector3{n.x, n.z, n.y};
  }
  const IndexArray& tri = single[0].triangles;
  ASSERT_EQ(r.MeshTriangles->size(), tri.size());
  // Index i must come from position size - 1 - i; with 9 indices, position 4 maps to itself.
  for (size_t i = 0; i < tri.size(); ++i) wrong += (*r.MeshTriangles)[i] != tri[tri.size() - 1 - i];
  EXPECT_EQ(wrong, 0u);
}

TEST(StlImporter, Errors) {
  // Text without a facet gives the same message as a binary file whose count exceeds its data.
  EXPECT_EQ(ErrorMessage([] { ImportStl(ToBytes("solid empty\nendsolid empty\n")); }),
            "The stl file is error");
  EXPECT_EQ(ErrorMessage([] { ImportStl(BinaryStl(std::vector<Facet>(50, kTwo[0]), "b", 100)); }),
            "The stl file is error");
  // StlImporter is built directly here, so that it can be handed a configuration marked with
  // another file type.
  EXPECT_EQ(ErrorMessage([] { StlImporter(Config(BinaryStl(kTwo), FileType::PLY)).Import(); }),
            "_config.MeshFileType is not STL");
  EXPECT_THROW(StlImporter(ImporterConfig(nullptr, FileType::STL, Testing::Material())).Import(),
               ArgumentNullError);
}

}  // namespace
}  // namespace Orvanta::Common
