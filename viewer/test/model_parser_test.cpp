// Model files to displayable records: the descriptor's data and saved edits on the import
// result, needles as cylinders, fibres as line lists.
#include "viewer/model_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "import/importer/tissue_ply_writer.h"

namespace Orvanta::Common {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Exercises the two stages of ModelParser separately. LoadMeshData turns a descriptor's file bytes
// into an import result carrying the tissue's name, type and colours, and ParseMeshData turns such
// a result into the records to display. The first stage is fed small files built in memory, the
// second mostly hand-filled results, so each rule is tested without the other stage. ParseMeshData
// may take the arrays out of the result it is given, so anything needed from them is read
// beforehand. Input that cannot be used is expected to surface as MeshLoadError.
std::vector<uint8_t> TrianglePly(std::optional<Color32> global = std::nullopt) {
  TissuePlyModel m;
  m.Positions = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  m.Triangles = {0, 1, 2};
  m.GlobalColor = global;
  return TissuePlyWriter::ToBytes(m, PlyFormat::Ascii);
}

// One ASCII facet, which gives three triangle indices when read.
std::vector<uint8_t> TriangleStl() {
  const std::string text =
      "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 10 0\n"
      "endloop\nendfacet\nendsolid t\n";
  return {text.begin(), text.end()};
}

// Fills in values that the tests look for on the result. No saved edit is set, so a test that
// wants one assigns tissueChangeInfo itself.
DOs::TissueFileDescriptor Descriptor(std::vector<uint8_t> bytes, std::string extension) {
  DOs::TissueFileDescriptor d;
  d.id = "f1";
  d.displayName = "肝脏";
  d.extension = std::move(extension);
  d.groupType = 0;
  d.level = 2;
  d.volume = 12.5f;
  d.fileData = std::move(bytes);
  return d;
}

// A new parser with a new material for each call, so no test depends on what an earlier parse left
// behind.
ModelParser Parser() {
  return ModelParser(std::make_shared<Engine::Material>());
}

TEST(ModelParserTest, ExtensionPicksTheReader) {
  // The extension is matched without regard to case.
  for (const char* ext : {".ply", ".Ply", ".PLY"}) {
    const auto r = Parser().LoadMeshData(Descriptor(TrianglePly(), ext));
    EXPECT_EQ(r.MeshVertices->size(), 3u) << ext;
  }
  // An empty or unfamiliar extension falls through to the STL reader instead of being refused.
  for (const char* ext : {".stl", "", ".obj"}) {
    const auto r = Parser().LoadMeshData(Descriptor(TriangleStl(), ext));
    EXPECT_EQ(r.MeshTriangles->size(), 3u) << ext;
  }
  // PLY bytes under an STL name go to the STL reader, which refuses them.
  EXPECT_THROW(Parser().LoadMeshData(Descriptor(TrianglePly(), ".stl")), MeshLoadError);
}

TEST(ModelParserTest, DescriptorDataGoesOnTheResult) {
  auto d = Descriptor(TrianglePly(Color32{10, 20, 30, 255}), ".PLY");
  // Group type 3 maps to Tumor, replacing the type the importer set.
  d.groupType = 3;
  const auto r = Parser().LoadMeshData(d);
  EXPECT_EQ(r.MeshName, "肝脏");
  EXPECT_EQ(r.TissueID, "f1");
  EXPECT_FLOAT_EQ(r.ObjectVolume, 12.5f);
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(r.ObjectType, ObjectType::Tumor);
  // An ASSERT, since the next line dereferences the optional. Colour bytes are divided by 255, so
  // 10 becomes about 0.039.
  ASSERT_TRUE(r.MeshGlobalColor);  // no saved edit: the file's own colour stays
  EXPECT_FLOAT_EQ(r.MeshGlobalColor->r, 10 / 255.0f);

  // The same descriptor is loaded a second time, so LoadMeshData has to leave its file bytes in
  // place.
  d.groupType = 9;  // not a type: the importer's stays
  EXPECT_EQ(Parser().LoadMeshData(d).ObjectType, ObjectType::TRIMESH);
}

// The modified list is tried first, then the original one, and a list counts only with exactly
// four entries. In the second case {255, 0, 0} is one short, so {0, 255, 0, 255} gives green; in
// the third, five and two entries both fail and no colour results.
TEST(ModelParserTest, SavedEditTakesTheFirstFourEntryColour) {
  struct Case {
    std::optional<std::vector<int32_t>> modified, color;
    std::optional<Color> expected;
  };
  const Case cases[] = {
      {std::vector<int32_t>{255, 0, 0, 128}, std::nullopt, Color{1, 0, 0, 128 / 255.0f}},
      {std::vector<int32_t>{255, 0, 0}, std::vector<int32_t>{0, 255, 0, 255}, Color{0, 1, 0, 1}},
      {std::vector<int32_t>{1, 2, 3, 4, 5}, std::vector<int32_t>{0, 0}, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto d = Descriptor(TrianglePly(Color32{10, 20, 30, 255}), ".ply");
    // The initializer takes color before modified, the reverse of the order in Case. Both have the
    // same type, so a swap would compile and silently exchange their priority.
    d.tissueChangeInfo = DOs::TissueChangeInfo{"肝脏", "新名字", c.color, c.modified};
    const auto r = Parser().LoadMeshData(d);
    EXPECT_EQ(r.MeshModifiedName, "新名字");
    EXPECT_EQ(r.MeshGlobalColor, c.expected);  // without a list the file colour is gone
  }
}

TEST(ModelParserTest, BrokenFileNamesItsTissue) {
  auto truncated = TrianglePly();
  // Half of the bytes leaves a file that starts like a valid PLY but breaks off before its data is
  // complete.
  truncated.resize(truncated.size() / 2);
  const std::string garbage = "ply\nformat nonsense\n";
  // This header is well formed and declares zero vertices, so only a check for empty geometry can
  // refuse it.
  const std::string noVertices = "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n";
  // A file that names itself a model but holds none is as broken as a cut-off one: the
  // page must not show an empty tissue as loaded.
  for (const auto& [bytes, ext] : std::vector<std::pair<std::vector<uint8_t>, std::string>>{
           {truncated, ".ply"},
           {{garbage.begin(), garbage.end()}, ".ply"},
           {{noVertices.begin(), noVertices.end()}, ".ply"},
           {{}, ".stl"}}) {
    try {
      Parser().LoadMeshData(Descriptor(bytes, ext));
      // ADD_FAILURE records the failure and goes on, so the remaining inputs are still tried; FAIL
      // would return from the test at the first one.
      ADD_FAILURE() << "imported: " << std::string(bytes.begin(), bytes.end());
    } catch (const MeshLoadError& e) {
      // The error carries the descriptor's display name, which tells the user which tissue failed.
      EXPECT_EQ(e.Tissue(), "肝脏");
      EXPECT_FALSE(e.Reason().empty());
    }
  }
}

// Vertices come in pairs, entry first and target second. MeshColors stays unset when no colours
// are passed, so "no vertex colours" differs from an empty list.
ImportMeshResult Needles(std::vector<Vector3> vertices, std::vector<Color32> colors = {}) {
  ImportMeshResult r;
  r.ObjectType = ObjectType::PUNCTURE_NEEDLE;
  r.MeshName = "穿刺针";
  r.TissueID = "n1";
  r.MeshVertices = std::move(vertices);
  if (!colors.empty()) r.MeshColors = std::move(colors);
  return r;
}

TEST(ModelParserTest, NeedlePairsBecomeCylindersLongerAtTheEntry) {
  // Needle 1 runs along +z from (0.1, 0, 0) to (0.1, 0, 0.2). Each needle takes its colour from
  // its entry vertex; the targets are black so that a mix-up would show.
  auto r = Needles({{0, 0.1f, 0}, {0, 0, 0}, {0.1f, 0, 0}, {0.1f, 0, 0.2f}},
                   {{255, 0, 0, 7}, {0, 0, 0, 0}, {0, 0, 255, 255}, {0, 0, 0, 0}});
  const auto records = Parser().ParseMeshData(r);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Name, "穿刺针0");
  EXPECT_EQ(records[1].Name, "穿刺针1");
  EXPECT_NE(records[0].ID, records[1].ID);
  // Needle 0 runs from y = 0.1 down to the origin; it sticks out 0.02 above its entry.
  const MeshData& n0 = records[0];
  // The entry moves away from the target by 0.02: 0.1 + 0.02 = 0.12. That makes the needle 0.12
  // long with its middle at y = 0.06, and since the cylinder is 2 high its y scale is half the
  // length, 0.06.
  EXPECT_NEAR(n0.OriginEntryPosition.y, 0.12f, 1e-6f);
  EXPECT_NEAR(n0.LocalScale.y * 2, 0.12f, 1e-6f);
  EXPECT_NEAR(n0.Position.y, 0.06f, 1e-6f);
  EXPECT_FLOAT_EQ(n0.LocalScale.x, 0.002f);
  EXPECT_EQ(n0.MaterialColor, (Color{1, 0, 0, 1}));  // vertex alpha ignored
  EXPECT_FALSE(n0.ReceiveShadows);
  EXPECT_EQ(n0.ShadowCastingMode, Engine::ShadowCastingMode::Off);
  // The cylinder's Y axis turned onto the needle (target minus entry).
  const MeshData& n1 = records[1];
  // Turning the up vector by the record's rotation gives the needle's direction, here +z.
  const Engine::Vec3 axis = n1.Rotation * Engine::kUp;
  EXPECT_NEAR(axis.z, 1, 1e-5f);
  // 0.2 plus the 0.02 extension is 0.22, and the entry moves back from z = 0 to -0.02.
  EXPECT_NEAR(n1.LocalScale.y * 2, 0.22f, 1e-5f);
  EXPECT_NEAR(n1.OriginEntryPosition.z, -0.02f, 1e-6f);
}

TEST(ModelParserTest, CoincidentNeedlePairHasNoLengthNorTurn) {
  auto r = Needles({{0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}});
  const auto records = Parser().ParseMeshData(r);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].OriginEntryPosition, (Engine::Vec3(0.3f)));
  EXPECT_FLOAT_EQ(records[0].LocalScale.y, 0);
  EXPECT_EQ(records[0].Rotation, Engine::Identity());
  EXPECT_FALSE(records[0].MaterialColor);  // no vertex colours, no file colour
}

TEST(ModelParserTest, OddNeedleCountFails) {
  // The third vertex is an entry without a target.
  auto r = Needles({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  try {
    Parser().ParseMeshData(r);
    FAIL();
  } catch (const MeshLoadError& e) {
    EXPECT_THAT(e.what(), HasSubstr("This vertices number of Puncture needle must be even"));
  }
}

TEST(ModelParserTest, FibresEndAtOriginMarkers) {
  ImportMeshResult r;
  r.ObjectType = ObjectType::FIBER;
  r.MeshName = "神经";
  // Alpha 0 marks a vertex as hidden. A hidden vertex at the origin closes the fibre before it,
  // while one elsewhere is simply left out.
  const Color32 shown{200, 200, 0, 255}, hidden{0, 0, 0, 0};
  // P0 P1 P2 marker | a hidden vertex off the origin | P3 P4 (after the last marker).
  r.MeshVertices = std::vector<Vector3>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 0},
                                        {5, 5, 5}, {4, 0, 0}, {5, 0, 0}};
  r.MeshColors = std::vector<Color32>{shown, shown, shown, hidden, hidden, shown, shown};
  const auto records = Parser().ParseMeshData(r);
  ASSERT_EQ(records.size(), 1u);
  // Indices count the kept vertices, two for each segment: P0-P1 and P1-P2. P3 and P4 would be 3
  // and 4, but no marker follows them, so their line is not closed.
  EXPECT_THAT(*records[0].Triangles, ElementsAre(0, 1, 1, 2));
  EXPECT_EQ(records[0].Vertices->size(), 5u);  // P3, P4 kept, without segments
  EXPECT_EQ(records[0].Colors32->size(), 5u);
  EXPECT_EQ(records[0].level, 0);
}

TEST(ModelParserTest, FacesBuildNothingAndTriangleMeshesMoveTheirArrays) {
  ImportMeshResult face;
  face.ObjectType = ObjectType::Face;
  // The face does have a vertex, so the empty result comes from its type and not from missing
  // data.
  face.MeshVertices = std::vector<Vector3>{{0, 0, 0}};
  EXPECT_TRUE(Parser().ParseMeshData(face).empty());

  ImportMeshResult mesh;
  mesh.ObjectType = ObjectType::Prosthesis;
  mesh.MeshName = "股骨柄";
  mesh.MeshVertices = std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.MeshTriangles = IndexArray{0, 1, 2};
  mesh.MeshGlobalColor = Color{0.5f, 0.5f, 0.5f, 1};
  mesh.level = 3;
  // The address is taken before parsing because the vector is moved out of the result. A move
  // keeps the buffer, so an equal address afterwards shows that nothing was copied.
  const Vector3* data = mesh.MeshVertices->data();
  const auto records = Parser().ParseMeshData(mesh);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Vertices->data(), data);  // handed over, not copied
  EXPECT_EQ(records[0].Type, ObjectType::Prosthesis);
  EXPECT_EQ(records[0].level, 3);
  // The import result was given no ID here; the parser supplies one of 32 characters.
  EXPECT_EQ(records[0].ID.size(), 32u);
  EXPECT_FALSE(records[0].Normals);
}

}  // namespace
}  // namespace Orvanta::Common
