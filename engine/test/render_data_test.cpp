/*
 * Checks the data a renderer draws from: mesh arrays, material settings, per-renderer overrides
 * and world bounds, with the texts and templates around them. Two mechanisms recur. Setters reject
 * arrays that don't fit each other, so the order of calls matters, and stamps grow when data
 * changes but stay put when it does not. Other checks pin exact values, such as sizes, rounded
 * texts and the first number drawn from a seed.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/mesh_renderer.h"
#include "engine/primitives.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/text_mesh.h"

namespace Orvanta::Engine {
namespace {

TEST(EngineMesh, ValidatesIndicesAndVertexArrays) {
  Mesh m("tissue");
  m.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // With three vertices the highest valid index is 2. The next two calls fail on the count
  // instead: two indices make no whole triangle, and three don't split into line pairs.
  EXPECT_THROW(m.SetIndices({0, 1, 3}), std::invalid_argument);
  EXPECT_THROW(m.SetIndices({0, 1}), std::invalid_argument);
  EXPECT_THROW(m.SetIndices({0, 1, 2}, Topology::Lines), std::invalid_argument);
  EXPECT_THROW(m.SetNormals({{0, 0, 1}}), std::invalid_argument);
  EXPECT_THROW(m.SetColors({{255, 0, 0, 255}}), std::invalid_argument);
  m.SetIndices({0, 1, 2});
  // The indices now reach vertex 2, so shrinking to one position must be refused.
  EXPECT_THROW(m.SetPositions({{0, 0, 0}}), std::invalid_argument);
  EXPECT_EQ(1u, m.PrimitiveCount());
  m.SetIndices({0, 1, 1, 2}, Topology::Lines);
  EXPECT_EQ(2u, m.PrimitiveCount());
  EXPECT_EQ(Topology::Lines, m.GetTopology());
}

TEST(EngineMesh, BoundsNormalsAndStamps) {
  Mesh m;
  uint64_t s0 = m.Stamp();
  // The corners span x -1 to 1, y -2 to 2 and z -3 to 3, which gives a centre of zero and a size
  // of (2, 4, 6).
  m.SetPositions({{-1, -2, -3}, {1, 0, 3}, {0, 2, 0}, {1, 2, 0}});
  EXPECT_EQ(Vec3(0, 0, 0), m.GetBounds().center);
  EXPECT_EQ(Vec3(2, 4, 6), m.GetBounds().Size());
  EXPECT_GT(m.PositionsStamp(), s0);
  // Each array has its own stamp: setting normals further down must leave this one as it was.
  uint64_t colours = m.ColorsStamp();
  // Two triangles of a flat square in x-z: normals along +Y with this winding.
  Mesh sq;
  sq.SetPositions({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  // For the first triangle the edges (0, 0, 1) and (1, 0, 1) have the cross product (0, 1, 0),
  // hence up.
  sq.SetIndices({0, 1, 2, 0, 2, 3});
  sq.RecalculateNormals();
  for (const Vec3& n : sq.Normals()) EXPECT_EQ(Vec3(0, 1, 0), n);
  m.SetNormals({});
  EXPECT_EQ(colours, m.ColorsStamp());
  // Replacing positions with another count drops arrays that no longer fit.
  sq.SetColors({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}});
  // The indices go first, because they still refer to vertex 3 and two positions alone would be
  // rejected.
  sq.SetIndices({});
  sq.SetPositions({{0, 0, 0}, {1, 1, 1}});
  EXPECT_TRUE(sq.Normals().empty());
  EXPECT_TRUE(sq.Colors().empty());
}

TEST(EnginePrimitives, StandardShapes) {
  struct Case {
    PrimitiveType type;
    Vec3 size;
  };
  const Case cases[] = {{PrimitiveType::Cylinder, {1, 2, 1}},
                        {PrimitiveType::Sphere, {1, 1, 1}},
                        {PrimitiveType::Quad, {10, 0, 10}}};
  for (const auto& c : cases) {
    auto mesh = Primitives::GetMesh(c.type);
    SCOPED_TRACE(mesh->Name());
    Vec3 size = mesh->GetBounds().Size();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.size[i], size[i], 1e-5f);
    EXPECT_EQ(Vec3(0), mesh->GetBounds().center);
    EXPECT_EQ(mesh, Primitives::GetMesh(c.type));  // shared
    // Every triangle faces outwards (from the centre; the quad faces up).
    const auto& p = mesh->Positions();
    const auto& idx = mesh->Indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
      Vec3 n = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
      // A triangle with almost no area has no usable direction, so it is skipped.
      if (glm::length(n) < 1e-9f) continue;
      Vec3 centre = (p[idx[t]] + p[idx[t + 1]] + p[idx[t + 2]]) / 3.0f;
      // The solid shapes are convex and centred on the origin, so a triangle's centroid points
      // outwards. The quad lies in a plane through the origin, where that dot product would be
      // zero, so it is compared with up.
      Vec3 out = c.type == PrimitiveType::Quad ? kUp : centre;
      EXPECT_GT(glm::dot(n, out), 0.0f) << "triangle " << t / 3;
    }
  }
}

TEST(EngineMaterial, KeywordsPropertiesQueueAndPasses) {
  Material m("Tissue");
  uint64_t s = m.Stamp();
  m.EnableKeyword("_NORMAL_ON");
  // Enabling twice must not store the keyword twice; the count below stays at one.
  m.EnableKeyword("_NORMAL_ON");
  EXPECT_TRUE(m.IsKeywordEnabled("_NORMAL_ON"));
  EXPECT_EQ(1u, m.Keywords().size());
  m.SetKeyword("_NORMAL_ON", false);
  EXPECT_FALSE(m.IsKeywordEnabled("_NORMAL_ON"));
  m.SetColor("_Color", Color(1, 0, 0, 0.5f));
  m.SetFloat("_SrcBlend", 5);
  m.SetVector("_ClipPlane", Vec4(0, 1, 0, 2));
  EXPECT_EQ(Color(1, 0, 0, 0.5f), m.GetColor("_Color"));
  EXPECT_FLOAT_EQ(5, m.GetFloat("_SrcBlend"));
  EXPECT_EQ(Vec4(0, 1, 0, 2), m.GetVector("_ClipPlane"));
  EXPECT_FALSE(m.HasProperty("_Alpha"));
  EXPECT_EQ(RenderQueue::Geometry, m.GetRenderQueue());
  m.SetRenderQueue(2450);
  EXPECT_EQ(2450, m.GetRenderQueue());
  // A pass that was never set counts as enabled.
  EXPECT_TRUE(m.GetShaderPassEnabled("ForwardBase"));
  m.SetShaderPassEnabled("ForwardBase", false);
  EXPECT_FALSE(m.GetShaderPassEnabled("ForwardBase"));
  m.SetShaderPassEnabled("ForwardBase", true);
  EXPECT_TRUE(m.GetShaderPassEnabled("ForwardBase"));
  EXPECT_GT(m.Stamp(), s);
  EXPECT_EQ(PropertyToId("_Color"), PropertyToId("_Color"));
  EXPECT_NE(PropertyToId("_Color"), PropertyToId("_Alpha"));
  EXPECT_EQ("_Alpha", PropertyName(PropertyToId("_Alpha")));
}

TEST(EngineMeshRenderer, OwnMaterialCopyAndPropertyBlocks) {
  Scene scene;
  auto shared = std::make_shared<Material>("Tissue", "model");
  auto* r1 = scene.CreateNode("a")->AddComponent<MeshRenderer>(Primitives::SphereMesh(), shared);
  auto* r2 = scene.CreateNode("b")->AddComponent<MeshRenderer>(Primitives::SphereMesh(), shared);
  // Keywords on the shared material reach every renderer using it.
  r1->SharedMaterial()->EnableKeyword("_CLIPPING_PLANE");
  EXPECT_TRUE(r2->SharedMaterial()->IsKeywordEnabled("_CLIPPING_PLANE"));
  // The own copy is made once and leaves the others alone.
  Material* own = r1->GetMaterial();
  EXPECT_EQ(own, r1->GetMaterial());
  EXPECT_NE(shared.get(), own);
  own->SetColor("_Color", Color(0, 1, 0, 1));
  EXPECT_FALSE(shared->HasProperty("_Color"));
  // The copy carries over the keyword that was enabled on the shared material before it was made.
  EXPECT_TRUE(own->IsKeywordEnabled("_CLIPPING_PLANE"));
  EXPECT_EQ(shared, r2->SharedMaterial());
  // Read, set, write back keeps what others wrote (two clip planes on one renderer).
  PropertyBlock block;
  r2->GetPropertyBlock(block);
  block.SetVector("_ClipPlaneTop", Vec4(0, 1, 0, 1));
  r2->SetPropertyBlock(block);
  PropertyBlock other;
  r2->GetPropertyBlock(other);
  other.SetVector("_ClipPlaneBottom", Vec4(0, -1, 0, 1));
  r2->SetPropertyBlock(other);
  EXPECT_EQ(Vec4(0, 1, 0, 1), r2->PropertyOverrides().GetVector("_ClipPlaneTop"));
  EXPECT_EQ(Vec4(0, -1, 0, 1), r2->PropertyOverrides().GetVector("_ClipPlaneBottom"));
  EXPECT_FALSE(r1->HasPropertyBlock());
  // Writing back an unchanged block is not a change.
  uint64_t stamp = r2->Stamp();
  // The block still holds only the top plane, so it is read again to match the renderer's two
  // planes before being written back.
  r2->GetPropertyBlock(block);
  r2->SetPropertyBlock(block);
  EXPECT_EQ(stamp, r2->Stamp());
}

TEST(EngineMeshRenderer, WorldBoundsFollowTheNode) {
  Scene scene;
  Node* n = scene.CreateNode("needle");
  auto* r = n->AddComponent<MeshRenderer>(Primitives::CylinderMesh());
  n->SetPosition({1, 2, 3});
  // The cylinder mesh is 1 wide and 2 high, so the world size is 0.002 by 1. The turn about Z
  // below swaps its x and y extents.
  n->SetLocalScale({0.002f, 0.5f, 0.002f});
  Bounds b = r->WorldBounds();
  EXPECT_NEAR(1, b.center.x, 1e-6f);
  EXPECT_NEAR(1.0f, b.Size().y, 1e-6f);
  n->SetRotation(Euler(0, 0, 90));  // lying along X
  b = r->WorldBounds();
  EXPECT_NEAR(1.0f, b.Size().x, 1e-5f);
  EXPECT_NEAR(0.002f, b.Size().y, 1e-5f);
  Bounds u;
  u.Encapsulate(Bounds::FromMinMax({-1, -1, -1}, {0, 0, 0}));
  u.Encapsulate(Bounds::FromMinMax({0, 0, 0}, {2, 1, 1}));
  // The union runs from (-1, -1, -1) to (2, 1, 1). Its maximum corner counts as inside.
  EXPECT_EQ(Vec3(3, 2, 2), u.Size());
  EXPECT_TRUE(u.Contains({2, 1, 1}));
  EXPECT_FALSE(u.Contains({2.01f, 1, 1}));
}

TEST(EngineRandom, SeededAndInRange) {
  Random a(42), b(42), c(43);
  std::vector<float> sa, sb, sc;
  for (int i = 0; i < 100; ++i) {
    sa.push_back(a.Value());
    sb.push_back(b.Value());
    sc.push_back(c.Value());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    float f = a.Range(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
    // The integer range leaves out its upper end, unlike the float range, which may return it. So
    // 1 to 7 yields six values, and 2000 draws are enough to see them all.
    int k = a.Range(1, 7);
    EXPECT_GE(k, 1);
    EXPECT_LT(k, 7);
    seen.insert(k);
  }
  EXPECT_EQ(6u, seen.size());
  // An empty integer range returns its lower end.
  EXPECT_EQ(5, a.Range(5, 5));
  // Known first values pin the mapping so results stay the same across builds.
  Random fixed(1);
  EXPECT_NEAR(0.41702199f, fixed.Value(), 1e-6f);
}

}  // namespace
}  // namespace Orvanta::Engine

namespace Orvanta::Engine {
namespace {

TEST(EngineText, DefaultValueTexts) {
  // The z value rounds to zero and must print without a minus sign.
  EXPECT_EQ("(1.00, -2.50, 0.00)", ToString(Vec3(1, -2.5f, -0.001f)));
  EXPECT_EQ("(0.12345679, 1.00000000, 2.00000000)", ToString(Vec3(0.123456789f, 1, 2), 8));
  EXPECT_EQ("(3.00, 4.00)", ToString(Vec2(3, 4)));
  // 128 / 255 is about 0.50196, which shows as 0.502 with three decimals.
  EXPECT_EQ("RGBA(1.000, 0.000, 0.502, 1.000)", ToString(Color(1, 0, 128 / 255.0f, 1)));
  EXPECT_EQ("(0.00000, 0.00000, 0.00000, 1.00000)", ToString(Identity()));
}

TEST(EngineText, TextMeshColourChannels) {
  // Channels are clamped first, so 1.2 gives 255 and -0.3 gives 0; then 0.5 becomes 127.5 and
  // rounds to 128.
  EXPECT_EQ((Color32{255, 0, 128, 255}), TextMesh::ToColor32(Color(1.2f, -0.3f, 0.5f, 1)));
  // Halves go to the even neighbour: 25.5 becomes 26, while 76.5 becomes 76.
  EXPECT_EQ((Color32{26, 51, 76, 0}),
            TextMesh::ToColor32(Color(0.1f, 0.2f, 0.3f, 0)));  // 76.5 -> 76
}

TEST(EngineResources, TemplatesByPath) {
  // Counts runs of the builder. Two loads and two instantiations must leave it at 2, so loading by
  // itself builds nothing.
  int built = 0;
  Resources::Register("Prefab/TestFace", [&built](Scene& scene, Node* parent) {
    ++built;
    Node* root = scene.CreateNode("Face", parent);
    Primitives::Create(scene, PrimitiveType::Quad, root);
    return root;
  });
  EXPECT_EQ(nullptr, Resources::Load("Prefab/Missing"));
  auto prefab = Resources::Load("Prefab/TestFace");
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab, Resources::Load("Prefab/TestFace"));
  Scene scene;
  Node* box = scene.CreateNode("ClippingBox");
  Node* a = prefab->Instantiate(scene, box);
  Node* b = prefab->Instantiate(scene, box);
  EXPECT_NE(a, b);
  EXPECT_EQ(2, built);
  EXPECT_EQ(2u, box->ChildCount());
  EXPECT_TRUE(a->Find("Quad"));
  // Compared relatively, since other templates may be loaded in the same process.
  size_t loaded = Resources::LoadedCount();
  Resources::UnloadUnusedAssets();  // still held here
  EXPECT_EQ(loaded, Resources::LoadedCount());
  // Once the test lets go of its pointer, the next unload may drop the template.
  prefab.reset();
  Resources::UnloadUnusedAssets();
  EXPECT_EQ(loaded - 1, Resources::LoadedCount());
  // The registered builder refers to the local counter, so it must not outlive this test.
  Resources::Unregister("Prefab/TestFace");
  EXPECT_FALSE(Resources::Has("Prefab/TestFace"));
}

}  // namespace
}  // namespace Orvanta::Engine
