/*
 * Runs whole PLY files through the importer and compares the mesh, colours and tissue values with
 * what the file bytes should give. Input comes from hand-built bytes, fixture files or the tissue
 * writer, and the same model is often imported as ASCII and in both binary byte orders to show
 * that the results agree. With the default converter, expected positions have Y and Z exchanged
 * and are scaled by 0.001, normals are exchanged but not scaled, and triangles have their winding
 * reversed. Later tests cover damaged input, wrong configuration and the writer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "import/import_error.h"
#include "import/importer/importer_factory.h"
#include "import/importer/ply_importer.h"
#include "import/importer/tissue_ply_writer.h"
#include "import/test/error_message.h"
#include "import/test/import_fixture.h"
#include "import/test/ply_fixture.h"

namespace Orvanta::Common {
namespace {

using Testing::Bytes;
using Testing::Config;
using Testing::ErrorMessage;
using Testing::ToBytes;

// The magic and format lines are left out so that callers can put their own in front. In binary
// this layout gives 28 bytes per vertex, 13 per triangle and 10 for the four single-row elements;
// the tests that cut or splice the bytes depend on these sizes.
const char* kTissueHeaderBody =
    "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
    "property float nx\nproperty float ny\nproperty float nz\nproperty uchar red\n"
    "property uchar green\nproperty uchar blue\nproperty uchar alpha\n"
    "element face 4\nproperty list uchar int vertex_indices\nelement g_type 1\n"
    "property uchar type\nelement g_volume 1\nproperty float volume\nelement g_color 1\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
    "element g_tissue_type 1\nproperty uchar TissueType\nend_header\n";

// The same tetrahedron as fixtures/tumor_ascii.ply, in binary.
std::vector<uint8_t> BinaryTumor(bool big) {
  Bytes b(big);
  b.Text(std::string("ply\nformat ") + (big ? "binary_big_endian" : "binary_little_endian") +
         " 1.0\n" + kTissueHeaderBody);
  const float v[4][6] = {
      {10, 20, 30, 0, 0, 1}, {-10, 20, 30, 0, 0, 1}, {0, -20, 30, 0, 0, 1}, {0, 0, -30, 0, -1, 0}};
  const uint8_t c[4][4] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
  for (int i = 0; i < 4; ++i) {
    for (float f : v[i]) b.F(f);
    for (uint8_t u : c[i]) b.U8(u);
  }
  const int faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
  // A row is one count byte and three four-byte indices, 13 bytes in all, so the four faces take
  // 52.
  for (const auto& f : faces) b.U8(3).I32(f[0]).I32(f[1]).I32(f[2]);
  // Values follow the element order of the header: type 3, which is expected to import as Tumor,
  // then the volume, four colour bytes and tissue type 7.
  b.U8(3).F(12.5f).U8(255).U8(0).U8(0).U8(128).U8(7);
  return b.Get();
}

// Creating the importer already parses the header, so an exception from this helper may come from
// either the header or the data.
ImportMeshResult ImportPly(const std::vector<uint8_t>& bytes) {
  return ImporterFactory::CreateImporter(Config(bytes, FileType::PLY))->Import();
}

void ExpectTumor(const ImportMeshResult& r) {
  EXPECT_EQ(r.ObjectType, ObjectType::Tumor);
  EXPECT_FLOAT_EQ(r.ObjectVolume, 12.5f);
  EXPECT_EQ(r.TissueType, 7);
  ASSERT_TRUE(r.MeshGlobalColor.has_value());
  EXPECT_FLOAT_EQ(r.MeshGlobalColor->r, 1.0f);
  EXPECT_FLOAT_EQ(r.MeshGlobalColor->g, 0.0f);
  EXPECT_FLOAT_EQ(r.MeshGlobalColor->a, 128 / 255.0f);
  ASSERT_TRUE(r.MeshVertices && r.MeshNormals && r.MeshTriangles && r.MeshColors);
  ASSERT_EQ(r.MeshVertices->size(), 4u);
  // File (10, 20, 30) in millimetres, X_Z_Y: (0.01, 0.03, 0.02) metres.
  EXPECT_FLOAT_EQ((*r.MeshVertices)[0].x, 0.01f);
  EXPECT_FLOAT_EQ((*r.MeshVertices)[0].y, 0.03f);
  EXPECT_FLOAT_EQ((*r.MeshVertices)[0].z, 0.02f);
  // Normals get the same axis exchange as positions but no unit scale: (0, 0, 1) becomes (0, 1,
  // 0).
  EXPECT_EQ((*r.MeshNormals)[0], (Vector3{0, 1, 0}));
  EXPECT_EQ((*r.MeshNormals)[3], (Vector3{0, 0, -1}));
  // Each triple is reversed in place and the faces keep their order: 0 1 2 becomes 2 1 0, and 0 3
  // 1 becomes 1 3 0.
  EXPECT_EQ(*r.MeshTriangles, (IndexArray{2, 1, 0, 1, 3, 0, 2, 3, 1, 0, 3, 2}));
  EXPECT_EQ((*r.MeshColors)[3], (Color32{255, 255, 255, 128}));
  EXPECT_FALSE(r.MeshName || r.TissueID || r.MeshModifiedName);
  EXPECT_EQ(r.level, 0);
}

TEST(PlyImporter, TumorInEveryFormatImportsTheSame) {
  const ImportMeshResult little = ImportPly(BinaryTumor(false));
  const ImportMeshResult big = ImportPly(BinaryTumor(true));
  auto ascii =
      ImporterFactory::CreateImporter(Config(std::make_shared<MemoryStream>(MemoryStream::FromFile(
                                                 Testing::FixturePath("tumor_ascii.ply"))),
                                             FileType::PLY));
  const ImportMeshResult text = ascii->Import();
  ExpectTumor(little);
  ExpectTumor(big);
  ExpectTumor(text);
  // These comparisons are exact, without a float tolerance, so the byte order and the text form
  // may not change even the last bit of a value.
  EXPECT_EQ(*big.MeshVertices, *little.MeshVertices);
  EXPECT_EQ(*text.MeshVertices, *little.MeshVertices);
  EXPECT_EQ(*text.MeshNormals, *little.MeshNormals);
}

// An axis order names the target of each file axis in turn. Y_Z_X sends file x to Y, y to Z and z
// to X, so (1, 2, 3) becomes (3, 1, 2). Flips act on the result, not on the file axes: Z_Y_X first
// gives (3, 2, 1), and flipping X then negates the 3.
TEST(PlyImporter, AxisOrdersAndMirroring) {
  struct Case {
    AxisOrderType order;
    bool flipX, flipY, flipZ;
    Vector3 expected;
  } cases[] = {
      {AxisOrderType::X_Y_Z, false, false, false, {1, 2, 3}},
      {AxisOrderType::X_Z_Y, false, false, false, {1, 3, 2}},
      {AxisOrderType::Y_X_Z, false, false, false, {2, 1, 3}},
      {AxisOrderType::Y_Z_X, false, false, false, {3, 1, 2}},
      {AxisOrderType::Z_X_Y, false, false, false, {2, 3, 1}},
      {AxisOrderType::Z_Y_X, true, false, false, {-3, 2, 1}},
      {AxisOrderType::X_Y_Z, false, true, true, {1, -2, -3}},
  };
  Bytes b;
  b.Text(
      "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\n"
      "property float y\nproperty float z\nproperty float nx\nproperty float ny\n"
      "property float nz\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n");
  // Position and normal hold the same numbers, so one expected vector serves both and the unit
  // rate is the only difference. The face repeats index 0 because the file has a single vertex and
  // larger indices would be rejected.
  b.F(1).F(2).F(3).F(1).F(2).F(3).U8(3).I32(0).I32(0).I32(0);
  for (const Case& c : cases) {
    ImporterConfig config = Config(b.Get(), FileType::PLY);
    // A default converter is the starting point, so a case depends on nothing but the order, flips
    // and rate set here.
    config.Converter = CoordinateConverter{};
    config.Converter.AxisOrder = c.order;
    config.Converter.NeedFlipX = c.flipX;
    config.Converter.NeedFlipY = c.flipY;
    config.Converter.NeedFlipZ = c.flipZ;
    config.Converter.UnitRate = 2;  // positions only
    const ImportMeshResult r = ImporterFactory::CreateImporter(config)->Import();
    const Vector3 e = c.expected;
    EXPECT_EQ(r.MeshVertices->at(0), (Vector3{2 * e.x, 2 * e.y, 2 * e.z})) << int(c.order);
    EXPECT_EQ(r.MeshNormals->at(0), e) << int(c.order);
  }
}

TEST(PlyImporter, PositionAndNormalTypes) {
  const std::string face = "element face 0\nproperty list uchar int vertex_indices\n";
  {
    Bytes b;
    b.Text(
        "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty double x\n"
        "property double y\nproperty double z\nproperty double nx\nproperty double ny\n"
        "property double nz\n" +
        face + "end_header\n");
    b.D(10).D(20).D(30).D(0).D(0.6).D(0.8);
    const ImportMeshResult r = ImportPly(b.Get());
    // The expected values are written as float products because the comparison is exact; a literal
    // such as 0.01f could differ from 10 * 0.001f in the last bit.
    EXPECT_EQ(r.MeshVertices->at(0), (Vector3{10 * 0.001f, 30 * 0.001f, 20 * 0.001f}))
        << "doubles narrowed";
    EXPECT_EQ(r.MeshNormals->at(0), (Vector3{0, 0.8f, 0.6f})) << "double normals narrowed";
  }
  {
    auto r =
        ImportPly(ToBytes("ply\nformat ascii 1.0\nelement vertex 2\nproperty int x\n"
                          "property int y\nproperty int z\nend_header\n1 2 3\n4 5 6\n"));
    // Integer coordinates are not converted, yet the array keeps the vertex count of the file.
    // Groups that the file does not declare stay without a value, and the scalar results keep
    // their defaults.
    EXPECT_EQ(*r.MeshVertices, Vector3Array(2, Vector3{})) << "int positions are zero vectors";
    EXPECT_FALSE(r.MeshNormals.has_value());
    EXPECT_FALSE(r.MeshTriangles.has_value());
    EXPECT_FALSE(r.MeshColors.has_value());
    EXPECT_FALSE(r.MeshGlobalColor.has_value());
    EXPECT_EQ(r.ObjectType, ObjectType::TRIMESH);
    EXPECT_EQ(r.ObjectVolume, 0);
    EXPECT_EQ(r.TissueType, -1);
  }
  {
    // A property listed twice widens the group: the decoder still takes three values
    // per vertex from the start of the group's bytes.
    auto r =
        ImportPly(ToBytes("ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\n"
                          "property float x\nproperty float y\nproperty float z\n"
                          "end_header\n1 9 2 3\n4 8 5 6\n"));
    const float mm = 0.001f;
    // The two rows form the run 1 9 2 3 4 8 5 6. Taking three values per vertex gives (1, 9, 2)
    // and (3, 4, 8), and exchanging Y and Z turns these into (1, 2, 9) and (3, 8, 4). The values 5
    // and 6 are not used.
    EXPECT_EQ(*r.MeshVertices, (Vector3Array{{1 * mm, 2 * mm, 9 * mm}, {3 * mm, 8 * mm, 4 * mm}}));
  }
}

// An element with zero rows counts as absent and leaves the default, TRIMESH or -1. A type number
// without a matching object type, such as 9, also falls back to TRIMESH. The value 200 shows that
// a uchar tissue type is not read as signed, and the last case that an int property is accepted as
// well.
TEST(PlyImporter, TissueElements) {
  struct Case {
    std::string elements;
    std::string values;
    ObjectType type;
    int tissue;
  } cases[] = {
      {"element g_type 1\nproperty uchar type\n", "5\n", ObjectType::Prosthesis, -1},
      {"element g_type 1\nproperty uchar type\n", "9\n", ObjectType::TRIMESH, -1},
      {"element g_type 0\nproperty uchar type\n", "", ObjectType::TRIMESH, -1},
      {"element g_tissue_type 1\nproperty uchar TissueType\n", "7\n", ObjectType::TRIMESH, 7},
      {"element g_tissue_type 1\nproperty uchar TissueType\n", "200\n", ObjectType::TRIMESH, 200},
      {"element g_tissue_type 0\nproperty uchar TissueType\n", "", ObjectType::TRIMESH, -1},
      {"element g_tissue_type 1\nproperty int TissueType\n", "65\n", ObjectType::TRIMESH, 65},
  };
  for (const Case& c : cases) {
    const auto r =
        ImportPly(ToBytes("ply\nformat ascii 1.0\n" + c.elements + "end_header\n" + c.values));
    EXPECT_EQ(r.ObjectType, c.type) << c.elements << c.values;
    EXPECT_EQ(r.TissueType, c.tissue) << c.elements << c.values;
    EXPECT_FALSE(r.MeshVertices.has_value());
  }
  const auto colour = ImportPly(
      ToBytes("ply\nformat ascii 1.0\nelement g_color 1\nproperty uchar red\nproperty uchar green\n"
              "property uchar blue\nproperty uchar alpha\nend_header\n255 0 0 128\n"));
  ASSERT_TRUE(colour.MeshGlobalColor.has_value());
  // Channels are scaled by 255, so 128 becomes about 0.50196.
  EXPECT_NEAR(colour.MeshGlobalColor->a, 0.50196f, 1e-5);
  EXPECT_EQ(colour.MeshGlobalColor->r, 1.0f);
}

// Without alpha the colour group is incomplete and is dropped as a whole, while the positions of
// the same rows still import.
TEST(PlyImporter, ColoursNeedAllFourChannels) {
  const auto r = ImportPly(
      ToBytes("ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
              "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
              "end_header\n1 2 3 4 5 6\n"));
  EXPECT_FALSE(r.MeshColors.has_value());
  EXPECT_TRUE(r.MeshVertices.has_value());
}

// Quads are not split into two triangles each: the indices of all rows are joined and cut into
// threes. Eight indices give two triples, and the remaining 3 and 4 are dropped.
TEST(PlyImporter, QuadFacesAreReadThreeIndicesAtATime) {
  const auto r = ImportPly(ToBytes(
      "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\n"
      "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n"
      "0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 2 2\n4 0 1 2 3\n4 1 2 3 4\n"));
  // Indices 0 1 2 3 1 2 3 4: the first six are taken as two triangles, then reversed.
  EXPECT_EQ(*r.MeshTriangles, (IndexArray{2, 1, 0, 2, 1, 3}));
}

// Binary face rows are first taken to all have the first row's count; when one differs,
// the rows read so far are dropped and the file is read again row by row.
TEST(PlyImporter, FaceRowsThatChangeTheirCountAreReadAgain) {
  // The second row has four indices, so the count changes right after the first row. The total is
  // 13 indices, one more than four triangles need.
  const std::vector<std::vector<int32_t>> faces = {{0, 1, 2}, {0, 3, 1, 2}, {1, 3, 2}, {2, 3, 0}};
  std::string text = std::string("ply\nformat ascii 1.0\n") + kTissueHeaderBody;
  text +=
      "10 20 30 0 0 1 255 0 0 255\n-10 20 30 0 0 1 0 255 0 255\n"
      "0 -20 30 0 0 1 0 0 255 255\n0 0 -30 0 -1 0 255 255 255 128\n";
  for (const auto& face : faces) {
    text += std::to_string(face.size());
    for (int32_t i : face) text += " " + std::to_string(i);
    text += "\n";
  }
  text += "3\n12.5\n255 0 0 128\n7\n";
  const ImportMeshResult ascii = ImportPly(ToBytes(text));
  // Indices 0 1 2 0 3 1 2 1 3 2 2 3 0: the first twelve as triangles, reversed.
  ASSERT_TRUE(ascii.MeshTriangles);
  EXPECT_EQ(*ascii.MeshTriangles, (IndexArray{2, 1, 0, 1, 3, 0, 3, 1, 2, 3, 2, 2}));
  for (bool big : {false, true}) {
    std::vector<uint8_t> tumor = BinaryTumor(big);
    Bytes b(big);
    for (const auto& face : faces) {
      b.U8(static_cast<uint8_t>(face.size()));
      for (int32_t i : face) b.I32(i);
    }
    // The tumour's 52 bytes of faces make way for these 56.
    const size_t tail = 10;  // type, volume, colour, tissue type
    // Everything up to the faces is kept, then come the new rows and the old tail. The header
    // remains valid because it states four faces but not how many indices a row has. The new rows
    // take 4 count bytes plus 13 indices of 4 bytes, which makes 56.
    std::vector<uint8_t> bytes(tumor.begin(), tumor.end() - 52 - tail);
    const std::vector<uint8_t> rows = b.Get();
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    bytes.insert(bytes.end(), tumor.end() - tail, tumor.end());
    const ImportMeshResult binary = ImportPly(bytes);
    ASSERT_TRUE(binary.MeshTriangles) << big;
    EXPECT_EQ(*binary.MeshTriangles, *ascii.MeshTriangles) << big;
    // The tissue type is the last byte of the file, so a 7 here shows that the second read went
    // past the longer face rows by the right amount.
    EXPECT_EQ(binary.TissueType, 7) << big;
  }
}

// A wrong guess about an earlier list places the faces wrongly in the first attempt; the
// array lent for them then is void, and the faces come from the second, exact read.
TEST(PlyImporter, FacesLentUnderAWrongGuessAreDropped) {
  for (bool big : {false, true}) {
    Bytes b(big);
    b.Text(std::string("ply\nformat ") + (big ? "binary_big_endian" : "binary_little_endian") +
           " 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
           "element tags 2\nproperty list uchar int t\n"
           "element face 1\nproperty list ushort uint vertex_indices\nend_header\n");
    for (int i = 0; i < 4; ++i) b.F(static_cast<float>(i)).F(0).F(0);
    // Taken as one value a row, the tags end four bytes early, where the second tag's
    // bytes read as a count of three, and twelve bytes follow.
    b.U8(1).I32(5).U8(2).I32(6);
    // These four bytes are the second value of the second tag. They are written singly so that the
    // first two, read as a ushort count, give 3 in either order: 0 3 in big-endian and 3 0 in
    // little-endian.
    if (big) {
      b.U8(0).U8(3).U8(0).U8(0);
    } else {
      b.U8(3).U8(0).U8(0).U8(0);
    }
    b.U16(4).I32(0).I32(1).I32(2).I32(3);
    const ImportMeshResult r = ImportPly(b.Get());
    ASSERT_TRUE(r.MeshTriangles) << big;
    // The face really has indices 0 1 2 3, of which the first three make a triangle. Rows placed
    // four bytes early would start with index 4 in big-endian or 262144 in little-endian, both
    // outside the four vertices, so leftovers of the first attempt would show.
    EXPECT_EQ(*r.MeshTriangles, (IndexArray{2, 1, 0})) << big;
  }
}

TEST(PlyImporter, FaceIndicesOutsideTheVerticesFail) {
  struct Case {
    std::string vertices, faces;
  } cases[] = {{"element vertex 3\n", "3 0 1 3\n"},
               {"element vertex 3\n", "3 0 -1 2\n"},
               {"element vertex 0\n", "3 0 0 0\n"}};
  for (const Case& c : cases) {
    // The number of data rows has to match the declared vertex count; otherwise face values would
    // be read as coordinates.
    std::string vertexData = c.vertices == "element vertex 3\n" ? "0 0 0\n1 0 0\n0 1 0\n" : "";
    const auto bytes = ToBytes("ply\nformat ascii 1.0\n" + c.vertices +
                               "property float x\nproperty float y\nproperty float z\n"
                               "element face 1\nproperty list uchar int vertex_indices\n"
                               "end_header\n" +
                               vertexData + c.faces);
    EXPECT_THROW(ImportPly(bytes), CorruptDataError) << c.faces;
  }
  // The same in binary rows of both byte orders (unpacked on the fast path): the writer
  // refuses such faces, so the last face row, the file's last bytes, is patched.
  const std::vector<std::vector<int32_t>> badFaces = {{0, 1, 3}, {0, -1, 2}, {5, 0, 0}};
  for (const std::vector<int32_t>& faces : badFaces) {
    for (PlyFormat format : {PlyFormat::BinaryLittleEndian, PlyFormat::BinaryBigEndian}) {
      TissuePlyModel model;
      model.Positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
      // Two equal valid faces are written, so the first stays correct and the error has to be
      // found in the second.
      model.Triangles = {0, 1, 2, 0, 1, 2};
      std::vector<uint8_t> bytes = TissuePlyWriter::ToBytes(model, format);
      for (size_t k = 0; k < 3; ++k) {
        uint32_t v = static_cast<uint32_t>(faces[k]);
        // The patch bypasses the writer, so the index must be put into the byte order of the file
        // by hand. The last 12 bytes hold the three indices of the final row, and its count byte
        // before them stays 3.
        if (format == PlyFormat::BinaryBigEndian) v = __builtin_bswap32(v);
        std::memcpy(bytes.data() + bytes.size() - 12 + 4 * k, &v, 4);
      }
      EXPECT_THROW(ImportPly(bytes), CorruptDataError)
          << faces[0] << " " << faces[1] << " " << faces[2];
    }
  }
  EXPECT_THROW(
      ImporterFactory::CreateImporter(Config(std::make_shared<MemoryStream>(MemoryStream::FromFile(
                                                 Testing::FixturePath("bad_face_index.ply"))),
                                             FileType::PLY))
          ->Import(),
      CorruptDataError);
}

// Large enough that the import threads share the work out (each group in order beside
// the others, and above 4 MB an element's rows in ranges): every value must still land in
// its own place, converted once, and a bad index anywhere must be found.
class LargeMeshes : public ::testing::TestWithParam<std::pair<size_t, size_t>> {};

TEST_P(LargeMeshes, ImportExactlyInEveryFormat) {
  TissuePlyModel model;
  // The fixed seed and the wrap-around of unsigned arithmetic give the same mesh on every run, so
  // a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  const auto [kVertices, kTriangles] = GetParam();
  for (size_t i = 0; i < kVertices; ++i) {
    // Values run from -14000 to about 14571 in steps of a seventh. Most have no short decimal
    // form, so the ASCII pass also checks that the text carries enough digits to restore the exact
    // float.
    const auto f = [&] { return static_cast<float>(next() % 200000) / 7.0f - 14000.0f; };
    model.Positions.push_back({f(), f(), f()});
    model.Normals.push_back({f(), f(), f()});
    model.Colors.push_back({static_cast<uint8_t>(next()), static_cast<uint8_t>(next()),
                            static_cast<uint8_t>(next()), static_cast<uint8_t>(next())});
  }
  for (size_t t = 0; t < 3 * kTriangles; ++t) {
    // The remainder keeps each index below the vertex count, so the unpatched files are valid.
    model.Triangles.push_back(static_cast<int32_t>(next() % kVertices));
  }
  for (PlyFormat format :
       {PlyFormat::BinaryLittleEndian, PlyFormat::BinaryBigEndian, PlyFormat::Ascii}) {
    std::vector<uint8_t> bytes = TissuePlyWriter::ToBytes(model, format);
    const ImportMeshResult r = ImportPly(bytes);
    ASSERT_TRUE(r.MeshVertices && r.MeshNormals && r.MeshColors && r.MeshTriangles);
    ASSERT_EQ(r.MeshVertices->size(), kVertices);
    ASSERT_EQ(r.MeshTriangles->size(), 3 * kTriangles);
    // Mismatches are counted and checked once; an expectation per value could print hundreds of
    // thousands of failures.
    size_t wrong = 0;
    for (size_t i = 0; i < kVertices; ++i) {
      const Vector3 p = model.Positions[i], n = model.Normals[i];
      // The expected value is scaled exactly once and compared without tolerance, so a row
      // converted twice or left unconverted by a thread is counted as wrong.
      wrong += (*r.MeshVertices)[i] != Vector3{p.x * 0.001f, p.z * 0.001f, p.y * 0.001f};
      wrong += (*r.MeshNormals)[i] != Vector3{n.x, n.z, n.y};
      wrong += (*r.MeshColors)[i] != model.Colors[i];
    }
    for (size_t t = 0; t < kTriangles; ++t) {
      for (size_t k = 0; k < 3; ++k) {
        // Index 2 - k of the source triangle reverses the winding while the triangle keeps its
        // place in the list.
        wrong += (*r.MeshTriangles)[3 * t + k] != model.Triangles[3 * t + 2 - k];
      }
    }
    EXPECT_EQ(wrong, 0u) << static_cast<int>(format);
    // Text rows differ in length, so the byte offset used for the patch below exists only in the
    // binary formats.
    if (format == PlyFormat::Ascii) continue;
    // An index one past the vertices in a face row in the middle (13 bytes a row).
    uint32_t bad = kVertices;
    if (format == PlyFormat::BinaryBigEndian) bad = __builtin_bswap32(bad);
    // Going back half the rows from the end reaches the start of a row; 1 skips its count and 4
    // its first index, so the second index is overwritten. With 90000 triangles this lies 585000
    // bytes before the end.
    std::memcpy(bytes.data() + bytes.size() - 13 * (kTriangles / 2) + 1 + 4, &bad, 4);
    EXPECT_THROW(ImportPly(bytes), CorruptDataError) << static_cast<int>(format);
  }
}

// A pair gives the vertex count, then the triangle count. At 13 bytes a row the faces take about
// 1.2 MB in the first pair and 4.3 MB in the second, which puts them on either side of the 4 MB
// limit.
INSTANTIATE_TEST_SUITE_P(PlyImporter, LargeMeshes,
                         ::testing::Values(std::pair<size_t, size_t>{40000, 90000},
                                           std::pair<size_t, size_t>{160000, 330000}));

// Properties are found by element and property name, so two elements of one name feed
// the same groups; the rows of both must never overrun an array sized for one.
TEST(PlyImporter, TwoElementsOfOneNameAreReadSafely) {
  for (bool big : {false, true}) {
    Bytes b(big);
    b.Text(std::string("ply\nformat ") + (big ? "binary_big_endian" : "binary_little_endian") +
           " 1.0\nelement vertex 2\nproperty float x\nproperty float y\nproperty float z\n"
           "element vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 1\nproperty list uchar int vertex_indices\nend_header\n");
    // Seven rows cover both vertex elements, two and then five, with x running from 0 to 6. The
    // face uses indices 0 and 1 so that it is valid for the two vertices that are kept.
    for (int i = 0; i < 7; ++i) b.F(static_cast<float>(i)).F(1).F(2);
    b.U8(3).I32(0).I32(1).I32(1);
    const ImportMeshResult r = ImportPly(b.Get());
    ASSERT_TRUE(r.MeshVertices.has_value());
    ASSERT_EQ(r.MeshVertices->size(), 2u) << "the rows of the first element";
    EXPECT_EQ((*r.MeshVertices)[1], (Vector3{0.001f, 0.002f, 0.001f}));
  }
}

TEST(PlyImporter, ConfigurationErrors) {
  const auto tumor = BinaryTumor(false);
  // The exception is caught by hand because the test needs the parameter name it carries, not just
  // its type. Creation and import share one expression, so either step may raise it.
  try {
    ImporterFactory::CreateImporter(ImporterConfig(nullptr, FileType::PLY, Testing::Material()))
        ->Import();
    FAIL();
  } catch (const ArgumentNullError& e) {
    EXPECT_EQ(e.ParamName(), "_config.InputStream");
  }
  try {
    ImporterFactory::CreateImporter(
        ImporterConfig(std::make_shared<MemoryStream>(tumor), FileType::PLY, nullptr))
        ->Import();
    FAIL();
  } catch (const ArgumentNullError& e) {
    EXPECT_EQ(e.ParamName(), "_config.MaterialDefault");
  }
  EXPECT_EQ(ErrorMessage([&] { ImporterFactory::CreateImporter(Config(tumor, FileType::UNKNOW)); }),
            "The file type is not supported now");
  // The importer is constructed directly here, since the check on the file type belongs to its own
  // import and not to the factory.
  EXPECT_EQ(ErrorMessage([&] { PlyImporter(Config(tumor, FileType::STL)).Import(); }),
            "_config.MeshFileType is not PLY");
  EXPECT_EQ(ErrorMessage([&] { ImporterBase(Config(tumor, FileType::PLY)).Import(); }),
            "Should be implemented in base class of ImporterBase");
  EXPECT_EQ(
      ErrorMessage([&] {
        ImporterFactory::CreateImporter(Config(ToBytes("ply\nproperty float x\n"), FileType::PLY));
      }),
      "no elements defined; file is malformed")
      << "a malformed header fails while the importer is made";
  ImporterConfig defaults;
  EXPECT_EQ(defaults.MeshName, "Unknow");
  EXPECT_EQ(defaults.Converter.AxisOrder, AxisOrderType::X_Z_Y);
  EXPECT_FLOAT_EQ(defaults.Converter.UnitRate, 0.001f);
  EXPECT_TRUE(defaults.Converter.NeedFlipWindingOrder);
  EXPECT_EQ(ImporterConfig::NeedleHandleSuffix, "-handler");
}

TEST(PlyImporter, TruncatedBinaryFailsTheImport) {
  auto bytes = BinaryTumor(true);
  // The cut removes the 10 tail bytes and 20 bytes of faces: the whole last row and 7 bytes of the
  // third. The data therefore ends in the middle of a row.
  bytes.resize(bytes.size() - 30);
  EXPECT_THROW(ImportPly(bytes), TruncatedDataError);
}

TEST(TissuePlyWriter, WrittenModelsImportBack) {
  TissuePlyModel model;
  model.Positions = {{10, 20, 30}, {-10, 20, 30}, {0, -20, 30}, {0, 0, -30}};
  model.Normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, -1, 0}};
  model.Colors = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  model.Triangles = {0, 1, 2, 0, 3, 1};
  model.ObjectType = ObjectType::Face;
  model.Volume = 3.25f;
  model.GlobalColor = Color32{0, 255, 0, 255};
  model.TissueType = 12;
  for (PlyFormat format :
       {PlyFormat::Ascii, PlyFormat::BinaryLittleEndian, PlyFormat::BinaryBigEndian}) {
    const auto r = ImportPly(TissuePlyWriter::ToBytes(model, format));
    EXPECT_EQ(r.ObjectType, ObjectType::Face);
    EXPECT_EQ(r.ObjectVolume, 3.25f);
    EXPECT_EQ(r.TissueType, 12);
    EXPECT_EQ(r.MeshGlobalColor->g, 1.0f);
    EXPECT_EQ(*r.MeshColors, model.Colors);
    EXPECT_EQ(*r.MeshTriangles, (IndexArray{2, 1, 0, 1, 3, 0}));
    // File vertex (-10, 20, 30) comes back with Y and Z exchanged and in metres: the writer stores
    // file coordinates, and the conversion happens on import.
    EXPECT_EQ(r.MeshVertices->at(1), (Vector3{-10 * 0.001f, 30 * 0.001f, 20 * 0.001f}));
    EXPECT_EQ(r.MeshNormals->at(3), (Vector3{0, 0, -1}));
  }
  TissuePlyModel bare;
  bare.Positions = {{1, 2, 3}};
  const auto r = ImportPly(TissuePlyWriter::ToBytes(bare, PlyFormat::BinaryLittleEndian));
  EXPECT_FALSE(r.MeshNormals.has_value());
  // The triangle array is present but empty, whereas a file that declares no face element gives no
  // value at all.
  EXPECT_TRUE(r.MeshTriangles->empty());
  EXPECT_EQ(r.ObjectType, ObjectType::TRIMESH);

  TissuePlyModel bad = model;
  // The model has four vertices, so index 9 is out of range, and it also leaves seven indices,
  // which is not a multiple of three.
  bad.Triangles.push_back(9);
  EXPECT_THROW(TissuePlyWriter::Build(bad), std::invalid_argument);
  // Starting again from the valid model makes the missing normal, three for four positions, the
  // only reason left for the exception.
  bad = model;
  bad.Normals.pop_back();
  EXPECT_THROW(TissuePlyWriter::Build(bad), std::invalid_argument);
}

}  // namespace
}  // namespace Orvanta::Common
