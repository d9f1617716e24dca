// The demo geometry and data: closed, outward, accurate surfaces; model files that the
// app's importers read back with their tissue data; deterministic studies of every
// kind; a seeder that gives the demo accounts studies they can open.

#include <map>
#include <memory>

#include "core/text/hex.h"
#include "import/importer/importer_factory.h"
#include "net/records/prosthesis_info.h"
#include "net/records/tissue_file_info.h"
#include "server/auth/sms_service.h"
#include "server/demo/anatomy.h"
#include "server/demo/cover_image.h"
#include "server/demo/demo_seeder.h"
#include "server/demo/model_files.h"
#include "server/test/server_fixture.h"

namespace Orvanta::Server::Testing {
namespace {

using namespace Demo;

// Follows the demo data from surface extraction to a running server. Sphere supplies a shape with
// known volume and normals, the encoders turn meshes into PLY, STL or PNG bytes, and Import wraps
// model bytes in a memory stream and parses them with the importer created for the file type. The
// study tests compare whole encoded files through Files, or decode the JSON attached to a study
// and its tissues. The last test seeds a server, logs in with a returned account, and passes each
// downloaded model through Import again.
Common::ImportMeshResult Import(const Bytes& bytes, Common::FileType type) {
  Common::ImporterConfig config(std::make_shared<Common::MemoryStream>(bytes), type,
                                std::make_shared<int>(0));
  return Common::ImporterFactory::CreateImporter(std::move(config))->Import();
}

// The centre (1, 2, 3) differs on each axis, so swapped axes show up in the checks. The box leaves
// at least 3 units around the radius of 20: on x the sphere spans -19 to 21 within -22 to 24.
// Polygonize is expected to throw when the shape crosses its box.
Mesh Sphere(int threads, float cell = 1.0f) {
  const Field f = [](const Vec3& p) { return SdSphere(p, Vec3(1, 2, 3), 20); };
  return Polygonize(f, {{-22, -21, -20}, {24, 25, 27}}, cell, threads);
}

TEST(SurfaceNets, SphereIsClosedOutwardAndAccurate) {
  const Mesh m = Sphere(1);
  ASSERT_GT(m.TriangleCount(), 1000u);
  // Every directed edge once, and its reverse once: closed and consistently wound.
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (size_t i = 0; i < m.triangles.size(); i += 3)
    for (int e = 0; e < 3; ++e)
      ++edges[{m.triangles[i + static_cast<size_t>(e)],
               m.triangles[i + static_cast<size_t>((e + 1) % 3)]}];
  for (const auto& [edge, count] : edges) {
    // A count of 2 means two triangles run along the edge in the same direction, so one is
    // flipped; a missing reverse means a hole.
    ASSERT_EQ(count, 1);
    ASSERT_EQ(edges.count({edge.second, edge.first}), 1u);
  }
  const double expected = 4.0 / 3.0 * 3.14159265358979 * 20 * 20 * 20;
  EXPECT_NEAR(m.Volume(), expected, expected * 0.02);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3 radial = m.positions[i] - Vec3(1, 2, 3);
    EXPECT_NEAR(Length(radial), 20, 0.3f);
    // A cosine above 0.98 keeps the normal within about 11.5 degrees of the outward radius; an
    // inward normal would give a negative value.
    EXPECT_GT(Dot(m.normals[i], Normalize(radial)), 0.98f);
  }
}

TEST(SurfaceNets, ResultDoesNotDependOnThreads) {
  const Mesh one = Sphere(1), four = Sphere(4);
  // Equal index lists require the same vertex numbering as well as the same shape, so threads may
  // not affect the order in which vertices are emitted.
  EXPECT_EQ(one.triangles, four.triangles);
  ASSERT_EQ(one.positions.size(), four.positions.size());
  for (size_t i = 0; i < one.positions.size(); ++i)
    EXPECT_EQ(Length(one.positions[i] - four.positions[i]), 0);
}

TEST(SurfaceNets, RefusesAShapeThatLeavesItsBounds) {
  const Field f = [](const Vec3& p) { return SdSphere(p, Vec3(0, 0, 0), 20); };
  // The sphere reaches x = -20 but the box starts at -10, so the surface would be cut open on that
  // one side; the other sides have 10 units to spare.
  EXPECT_THROW(Polygonize(f, {{-10, -30, -30}, {30, 30, 30}}, 1.0f, 1), std::logic_error);
}

TEST(DemoFiles, TissuePlyImportsWithItsTissueData) {
  Mesh m = Sphere(2, 2.0f);
  Paint(m, {200, 100, 50, 255}, 7);
  const TissueTags tags{Kind::Tumor, 33.5f, Rgba{255, 0, 0, 128}, 6};
  const Bytes binary = TissuePly(m, tags, Common::PlyFormat::BinaryLittleEndian);
  const Bytes ascii = TissuePly(m, tags, Common::PlyFormat::Ascii);
  const auto b = Import(binary, Common::FileType::PLY);
  const auto a = Import(ascii, Common::FileType::PLY);
  for (const auto* r : {&b, &a}) {
    EXPECT_EQ(r->ObjectType, Common::ObjectType::Tumor);
    EXPECT_FLOAT_EQ(r->ObjectVolume, 33.5f);
    EXPECT_EQ(r->TissueType, 6);
    ASSERT_TRUE(r->MeshGlobalColor);
    EXPECT_FLOAT_EQ(r->MeshGlobalColor->a, 128.0f / 255.0f);
    ASSERT_TRUE(r->MeshVertices && r->MeshNormals && r->MeshColors && r->MeshTriangles);
    EXPECT_EQ(r->MeshVertices->size(), m.positions.size());
    EXPECT_EQ(r->MeshTriangles->size(), m.triangles.size());
    // Millimetres in the patient frame become metres with z up (the importer's axes).
    EXPECT_NEAR((*r->MeshVertices)[0].x, m.positions[0].x * 0.001f, 1e-6f);
    // File y and z trade places: a point (1, 2, 3) in millimetres reads back as (0.001, 0.003,
    // 0.002).
    EXPECT_NEAR((*r->MeshVertices)[0].y, m.positions[0].z * 0.001f, 1e-6f);
    EXPECT_NEAR((*r->MeshVertices)[0].z, m.positions[0].y * 0.001f, 1e-6f);
    EXPECT_EQ((*r->MeshColors)[5].r, m.colors[5][0]);
  }
  for (size_t i = 0; i < m.positions.size(); i += 97)
    EXPECT_NEAR((*a.MeshVertices)[i].x, (*b.MeshVertices)[i].x, 1e-6f);
}

TEST(DemoFiles, NeedlesAndFibresFollowTheirConventions) {
  const Bytes needles = NeedlePly({{{0, -100, 0}, {0, 0, 0}}, {{50, -90, 10}, {20, 0, 5}}},
                                  {210, 210, 220, 255}, Common::PlyFormat::Ascii);
  const auto n = Import(needles, Common::FileType::PLY);
  EXPECT_EQ(n.ObjectType, Common::ObjectType::PUNCTURE_NEEDLE);
  ASSERT_TRUE(n.MeshVertices && n.MeshColors);
  EXPECT_EQ(n.MeshVertices->size(), 4u);

  const std::vector<std::vector<Vec3>> lines = {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
                                                {{5, 5, 5}, {6, 6, 7}}};
  const auto f = Import(
      FiberPly(lines, {Kind::Fiber, 0, std::nullopt, 8}, Common::PlyFormat::BinaryLittleEndian),
      Common::FileType::PLY);
  EXPECT_EQ(f.ObjectType, Common::ObjectType::FIBER);
  ASSERT_TRUE(f.MeshVertices && f.MeshColors);
  // Three points and two points, plus one marker closing each line: 3 + 1 + 2 + 1 = 7, with
  // markers at indices 3 and 6. A marker has zero alpha and sits at the origin, while real points
  // must keep a nonzero alpha.
  ASSERT_EQ(f.MeshVertices->size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const bool marker = i == 3 || i == 6;
    EXPECT_EQ((*f.MeshColors)[i].a == 0, marker) << i;
    if (marker) {
      EXPECT_EQ((*f.MeshVertices)[i], (Common::Vector3{0, 0, 0}));
    }
  }
}

TEST(DemoFiles, StlInBothFormsReadsBack) {
  const Mesh m = Sphere(2, 2.5f);
  const Bytes binary = StlBinary(m, "sphere");
  // Binary STL has an 80-byte header and a 4-byte count, then 50 bytes per triangle: twelve floats
  // and a 2-byte attribute.
  EXPECT_EQ(binary.size(), 84 + 50 * m.TriangleCount());
  for (const Bytes& bytes : {binary, StlAscii(m, "sphere")}) {
    const auto r = Import(bytes, Common::FileType::STL);
    ASSERT_TRUE(r.MeshTriangles);
    EXPECT_EQ(r.MeshTriangles->size(), m.triangles.size());
  }
}

TEST(DemoFiles, CoverIsAPngOfTheMeshes) {
  const Mesh m = Sphere(2, 2.0f);
  const Bytes png = RenderCover({{&m, {200, 60, 60, 255}}});
  // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes, which covers the fixed offsets
  // read below.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  // PNG stores width and height big-endian, so 400 arrives as the bytes 0, 0, 1, 144.
  EXPECT_EQ((png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]), 400);
  EXPECT_EQ((png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23]), 300);
}

// Encodes the tissues in their stored order, so comparing two results catches a change in order as
// well as in content.
std::vector<Bytes> Files(const StudyModel& s) {
  std::vector<Bytes> out;
  for (const TissueModel& t : s.tissues) out.push_back(EncodeTissue(t).first);
  return out;
}

TEST(DemoStudies, LiverStudyIsDeterministicAndAnatomical) {
  LiverOptions o;
  o.coarsen = 2.5f;
  o.threads = 2;
  const StudyModel first = LiverStudy(1001, o);
  o.threads = 1;
  // Only the thread count differs from the first run. The next check changes the first argument
  // instead, as a generator that ignored it would pass this one.
  EXPECT_EQ(Files(LiverStudy(1001, o)), Files(first));
  EXPECT_NE(Files(LiverStudy(1002, o)), Files(first));

  std::map<Kind, int> kinds;
  for (const TissueModel& t : first.tissues) ++kinds[t.kind];
  // Indexing the map yields 0 for a kind that did not occur, so an absent kind fails the check
  // rather than throwing.
  EXPECT_EQ(kinds[Kind::Tumor], 2);
  EXPECT_EQ(kinds[Kind::Needle], 1);
  EXPECT_EQ(kinds[Kind::Fiber], 1);
  EXPECT_EQ(kinds[Kind::Face], 1);
  std::set<int> levels;
  for (const TissueModel& t : first.tissues) {
    levels.insert(t.level);
    if (t.name == "肝脏") {
      EXPECT_GT(t.volumeCm3, 1000);  // an adult liver, in millimetres
      EXPECT_LT(t.volumeCm3, 2200);
      const Vec3 size = t.mesh.Bounds().Size();
      EXPECT_GT(size.x, 180);
      EXPECT_LT(size.x, 280);
    }
    if (t.kind == Kind::Tumor) {
      ASSERT_TRUE(t.lesionInfo);
      const auto info = Json::FromJson<DOs::FcousInfo>(*t.lesionInfo);
      EXPECT_GE(info.LD, info.PD);
      EXPECT_GT(info.PD, 5);
      EXPECT_GT(info.MaxCT, info.MeanCT);
      EXPECT_GT(info.MeanCT, info.MinCT);
      EXPECT_GT(info.MaxSliceArea, 0.5f);
      EXPECT_LT(info.MaxSliceArea, 20.0f);
    }
    if (t.kind == Kind::Needle) {
      EXPECT_EQ(t.needles.size(), 2u);
    }
  }
  EXPECT_GE(levels.size(), 4u);
}

TEST(DemoStudies, JointStudiesCarryTheirPlans) {
  const StudyModel hip = HipStudy(3003, 2, 2.5f);
  EXPECT_EQ(hip.surgeryType, 0);
  const auto plan = Json::FromJson<DOs::HipGenerateInfo>(hip.generateInfo);
  EXPECT_EQ(plan.OperationSide, "右侧");
  EXPECT_EQ(plan.FemurAnteVersionBefore, -10000);
  int prostheses = 0;
  for (const TissueModel& t : hip.tissues) {
    if (t.kind != Kind::Prosthesis) continue;
    ++prostheses;
    ASSERT_TRUE(t.prosthesisInfo);
    EXPECT_TRUE(Json::FromJson<DOs::ProsthesisInfo>(*t.prosthesisInfo).FactoryName);
  }
  EXPECT_EQ(prostheses, 4);

  const StudyModel knee = KneeStudy(4004, 2, 2.5f);
  EXPECT_EQ(knee.surgeryType, 1);
  // The flag in the plan goes with a cartilage tissue, which the loop below looks for by name.
  EXPECT_TRUE(Json::FromJson<DOs::KneeGenerateInfo>(knee.generateInfo).EstimatedCartilage);
  bool cartilage = false;
  for (const TissueModel& t : knee.tissues) cartilage = cartilage || t.name == "估计软骨";
  EXPECT_TRUE(cartilage);
}

// Adds nothing to ServerFixture except a suite name of its own, which TEST_F takes from the class.
class DemoSeed : public ServerFixture {};

TEST_F(DemoSeed, DemoAccountsOpenStudiesOfEveryKind) {
  DemoOptions options;
  options.coarsen = 3;
  options.large = false;
  options.verbose = false;
  options.threads = 2;
  const auto accounts = DemoSeeder(server_->Context(), options).Seed();
  ASSERT_EQ(accounts.size(), 2u);
  const std::string token = Login(accounts[0].phone, accounts[0].password);
  ASSERT_FALSE(token.empty());
  const Response list = Get("/api/ARStudy/GetARStudyList?UserID=" + accounts[0].id +
                                "&pageSize=20&pageNum=1&IsUp2Down=False&StudyType=-1&isDefault=1",
                            token);
  ASSERT_EQ(list.Code(), 200);
  std::set<int> types;
  int folders = 0, samples = 0;
  for (const Json::Value& entry : list.Data()["studyList"]) {
    const Json::Value& study = entry["arStudies"];
    if (study["arStudyGUID"] == s1_.guid) continue;  // the fixture's own sample study
    types.insert(study["studyType"].get<int>());
    // Adds 1 only for an entry whose count is exactly 3; one such entry is expected in the whole
    // list.
    folders += entry["count"].get<int>() == 3;
    samples += study["isdefault"].get<int>();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(Get(study["coverImage"].get<std::string>(), token).body.rfind("\x89PNG", 0), 0u);
    const Response info =
        Get("/api/ARStudy/GetARStudyAgg/" + study["arStudyGUID"].get<std::string>(), token);
    ASSERT_EQ(info.Code(), 200);
    ASSERT_GT(info.Data()["modelFileInfoList"].size(), 0u);
    if (study["studyType"] == 5) {
      EXPECT_FALSE(info.Data()["generateInfo"].get<std::string>().empty());
    }
    for (const Json::Value& d : info.Data()["modelFileInfoList"]) {
      const Response file = Get("/api/ARFile/download/" + d["id"].get<std::string>(), token);
      ASSERT_EQ(file.status, 200);
      EXPECT_EQ(static_cast<int>(file.body.size()), d["fileSize"].get<int>());
      // Hashes the bytes as received, so the listed size and checksum must describe exactly what
      // the client downloads.
      EXPECT_EQ(Text::Sha256Hex(file.body), d["checksum"]);
      const std::string ext = d["extension"];
      const auto type =
          (ext == ".ply" || ext == ".PLY") ? Common::FileType::PLY : Common::FileType::STL;
      const auto mesh = Import(Bytes(file.body.begin(), file.body.end()), type);
      EXPECT_TRUE(mesh.MeshVertices && !mesh.MeshVertices->empty()) << d["displayName"];
      if (d["groupType"] == 3) {
        EXPECT_FALSE(d["lesionInfo"].is_null());
      }
      if (d["groupType"] == 5) {
        EXPECT_FALSE(d["ProsthesisInfo"].is_null());
      }
    }
  }
  // A set ignores repeats, so several studies may share a type, but no type beyond these three may
  // appear.
  EXPECT_EQ(types, (std::set<int>{1, 2, 5}));
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(samples, 1);

  // Taken after the requests above, so the second Seed call, with the same options, is all this
  // test does between the two snapshots.
  const std::string before = Snapshot();
  DemoSeeder(server_->Context(), options).Seed();
  EXPECT_EQ(Snapshot(), before) << "seeding twice changes nothing";
}

}  // namespace
}  // namespace Orvanta::Server::Testing
