#include <gtest/gtest.h>

#include <cmath>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/test/expect_vec.h"

namespace Orvanta::Engine {
namespace {

using Testing::ExpectVec;

bool SameRotation(const Quat& a, const Quat& b) {
  return std::abs(glm::dot(a, b)) > 0.99999f;
}

struct EulerCase {
  Vec3 euler;
  Vec3 input;
  Vec3 expected;
};

TEST(EngineTransform, EulerAnglesRotateZThenXThenY) {
  const float s = std::sqrt(0.5f);
  const EulerCase cases[] = {
      {{0, 0, 90}, kRight, kUp},       // +X towards +Y about Z
      {{90, 0, 0}, kUp, kForward},     // +Y towards +Z about X
      {{0, 90, 0}, kForward, kRight},  // +Z towards +X about Y
      {{180, 0, 0}, kUp, -kUp},        // the clip box's bottom face
      {{0, 0, 90}, kUp, -kRight},      // left face: up turns to -x
      {{0, 0, -90}, kUp, kRight},      // right face
      {{-90, 0, 0}, kUp, -kForward},   // front face
      {{90, 0, 0}, kUp, kForward},     // back face
      // Z first, then X, then Y: +X -> +Y (Z 90) -> +Z (X 90) -> +X (Y 90).
      {{90, 90, 90}, kRight, kRight},
      // Z first then Y (about the parent axes): +X -> +Y -> +Y.
      {{0, 90, 90}, kRight, kUp},
      {{0, 45, 0}, kForward, {s, 0, s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectVec(c.expected, Euler(c.euler) * c.input);
  }
}

TEST(EngineTransform, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{10, 20, 30}, {-45, 120, 200}, {89, 0, 0}, {0, 359, 1}, {270, 10, 10}};
  for (const Vec3& e : cases) {
    Quat q = Euler(e);
    Vec3 back = EulerAngles(q);
    EXPECT_TRUE(SameRotation(q, Euler(back))) << e.x << "," << e.y << "," << e.z;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  // Gimbal lock still reproduces the rotation.
  Quat locked = Euler(90, 30, 40);
  EXPECT_TRUE(SameRotation(locked, Euler(EulerAngles(locked))));
}

TEST(EngineTransform, RotateAppliesAboutOwnAxes) {
  Scene scene;
  Node* n = scene.CreateNode("n");
  n->SetLocalRotation(Euler(0, 90, 0));    // own +X now points along world -Z
  n->Rotate(Vec3(0, 0, 90), Space::Self);  // about own Z (world +X): own X goes -Z -> +Y
  ExpectVec(kUp, n->Right());
  ExpectVec(kRight, n->Forward());
  // Own X axis (world -Z) after that: up goes to world +X.
  Node* m = scene.CreateNode("m");
  m->SetLocalRotation(Euler(0, 90, 0));
  m->Rotate(Vec3(90, 0, 0), Space::Self);
  ExpectVec(kRight, m->Up());
  // World space: about world X regardless of the node's turn.
  Node* w = scene.CreateNode("w");
  w->SetLocalRotation(Euler(0, 90, 0));
  w->Rotate(Vec3(90, 0, 0), Space::World);
  ExpectVec(kForward, w->Up());
}

TEST(EngineTransform, LocalWorldRoundTrips) {
  Scene scene;
  Node* a = scene.CreateNode("a");
  a->SetLocalPosition({1, 2, 3});
  a->SetLocalRotation(Euler(30, 40, 50));
  a->SetLocalScale({2, 0.5f, 3});
  Node* b = a->CreateChild("b");
  b->SetLocalPosition({-1, 4, 0.5f});
  b->SetLocalRotation(Euler(-20, 10, 80));
  b->SetLocalScale({1.5f, 1, 0.25f});
  Node* c = b->CreateChild("c");
  c->SetLocalPosition({0.3f, -0.2f, 2});

  // World position of a child equals the parent's point transform of its local position.
  ExpectVec(a->TransformPoint(b->LocalPosition()), b->Position());
  ExpectVec(b->TransformPoint(c->LocalPosition()), c->Position());

  const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {-3, 7, 2}, {0.1f, -0.2f, 100}};
  for (const Vec3& p : points) {
    ExpectVec(p, c->InverseTransformPoint(c->TransformPoint(p)), 2e-3f);
    ExpectVec(p, b->TransformPoint(b->InverseTransformPoint(p)), 2e-3f);
    ExpectVec(p, b->InverseTransformDirection(b->TransformDirection(p)));
    ExpectVec(p, b->InverseTransformVector(b->TransformVector(p)), 1e-3f);
    // Directions keep their length, vectors do not under scale.
    EXPECT_NEAR(glm::length(p), glm::length(b->TransformDirection(p)), 1e-3f);
  }
  // Setting a world pose and reading it back.
  Vec3 target(5, -6, 7);
  Quat rot = Euler(10, 200, -30);
  c->SetPosition(target);
  c->SetRotation(rot);
  ExpectVec(target, c->Position(), 1e-3f);
  EXPECT_TRUE(SameRotation(rot, c->Rotation()));
  // Moving the grandparent moves the child's world pose but not its local one.
  Vec3 local = c->LocalPosition();
  a->SetLocalPosition({10, 0, 0});
  ExpectVec(local, c->LocalPosition());
  ExpectVec(b->TransformPoint(local), c->Position(), 1e-3f);
}

TEST(EngineTransform, AxesFollowRotation) {
  Scene scene;
  Node* n = scene.CreateNode("n");
  n->SetRotation(Euler(0, 90, 0));
  ExpectVec(kRight, n->Forward());
  ExpectVec(-kForward, n->Right());
  ExpectVec(kUp, n->Up());
  n->LookAt({0, 0, -10});
  ExpectVec(-kForward, n->Forward());
  ExpectVec(kUp, n->Up());
}

TEST(EngineTransform, LossyScaleUnderRotatedParent) {
  struct Case {
    Vec3 parentScale;
    Vec3 parentEuler;
    Vec3 childScale;
    Vec3 childEuler;
    Vec3 expected;
  };
  const Case cases[] = {
      {{2, 3, 4}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {2, 3, 4}},
      // The parent's rotation does not change what its axes scale.
      {{2, 3, 4}, {30, 60, 90}, {1, 1, 1}, {0, 0, 0}, {2, 3, 4}},
      {{2, 3, 4}, {0, 45, 0}, {0.5f, 2, 1}, {0, 0, 0}, {1, 6, 4}},
      // Child turned 90 about Z: its X lies on the parent's Y and its Y on the parent's X.
      {{2, 3, 4}, {0, 0, 0}, {1, 1, 1}, {0, 0, 90}, {3, 2, 4}},
      {{2, 3, 4}, {0, 70, 0}, {1, 1, 1}, {0, 0, 90}, {3, 2, 4}},
      // Child turned 90 about Y: its X on the parent's Z.
      {{2, 3, 4}, {10, 0, 0}, {1, 2, 1}, {0, 90, 0}, {4, 6, 2}},
      // Uniform scale survives any combination.
      {{0.8f, 0.8f, 0.8f}, {12, 34, 56}, {2, 2, 2}, {65, 43, 21}, {1.6f, 1.6f, 1.6f}},
  };
  Scene scene;
  for (const auto& c : cases) {
    Node* parent = scene.CreateNode("p");
    parent->SetLocalScale(c.parentScale);
    parent->SetLocalRotation(Euler(c.parentEuler));
    Node* child = parent->CreateChild("c");
    child->SetLocalScale(c.childScale);
    child->SetLocalRotation(Euler(c.childEuler));
    ExpectVec(c.expected, child->LossyScale(), 1e-4f);
    parent->Destroy();
  }
}

TEST(EngineTransform, RotateAroundWorldAxisThroughPoint) {
  Scene scene;
  Node* n = scene.CreateNode("n");
  n->SetPosition({2, 0, 0});
  // A positive turn about +Y takes +Z to +X, so the offset +X goes to -Z.
  n->RotateAround({1, 0, 0}, kUp, 90);
  ExpectVec({1, 0, -1}, n->Position());
  ExpectVec(-kForward, n->Right());
  // A point on the axis only turns; 270 degrees are three quarter turns.
  Node* m = scene.CreateNode("m");
  m->SetPosition({0, 5, 0});
  m->RotateAround({0, 0, 0}, kUp, 270);
  ExpectVec({0, 5, 0}, m->Position());
  ExpectVec(kForward, m->Right());
  // Under a scaled, moved parent the world pivot still holds.
  Node* parent = scene.CreateNode("parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 2});
  Node* child = parent->CreateChild("child");
  child->SetLocalPosition({1, 0, 0});  // world (12, 0, 0)
  child->RotateAround({10, 0, 0}, kForward, 90);
  ExpectVec({10, 2, 0}, child->Position());
  // The axis length does not matter.
  Node* k = scene.CreateNode("k");
  k->SetPosition({0, 0, 1});
  k->RotateAround({0, 0, 0}, Vec3(0, 10, 0), 90);
  ExpectVec({1, 0, 0}, k->Position());
}

TEST(EngineTransform, SetParentKeepsWorldPoseOrLocal) {
  Scene scene;
  Node* parent = scene.CreateNode("parent");
  parent->SetLocalPosition({1, 2, 3});
  parent->SetLocalRotation(Euler(0, 90, 0));
  parent->SetLocalScale({2, 2, 2});
  Node* n = scene.CreateNode("n");
  n->SetLocalPosition({4, 5, 6});
  n->SetParent(parent);
  ExpectVec({4, 5, 6}, n->Position(), 1e-4f);
  ExpectVec({1, 1, 1}, n->LossyScale());
  EXPECT_TRUE(SameRotation(Identity(), n->Rotation()));
  n->SetParent(nullptr, false);
  ExpectVec(n->LocalPosition(), n->Position());
  EXPECT_EQ(nullptr, n->Parent());
  EXPECT_THROW(parent->SetParent(parent), std::invalid_argument);
  n->SetParent(parent);
  EXPECT_THROW(parent->SetParent(n), std::invalid_argument);
}

TEST(EngineTransform, FindByNameAndPath) {
  Scene scene;
  Node* model = scene.CreateNode("ModelGroup");
  Node* tissue = model->CreateChild("TissueGroup");
  Node* needles = model->CreateChild("PunctureNeedleGroup");
  Node* liver = tissue->CreateChild("Liver");
  EXPECT_EQ(tissue, scene.Find("ModelGroup/TissueGroup"));
  EXPECT_EQ(liver, scene.Find("ModelGroup/TissueGroup/Liver"));
  EXPECT_EQ(needles, model->Find("PunctureNeedleGroup"));
  EXPECT_EQ(model, model->Find(""));
  EXPECT_EQ(nullptr, scene.Find("ModelGroup/Liver"));
  EXPECT_EQ(liver, model->FindInDescendants("Liver"));
  EXPECT_EQ("ModelGroup/TissueGroup/Liver", liver->Path());
  liver->Destroy();
  EXPECT_EQ(nullptr, scene.Find("ModelGroup/TissueGroup/Liver"));
  EXPECT_EQ(0u, tissue->ChildCount());
}

TEST(EngineTransform, StampsMarkChanges) {
  Scene scene;
  Node* n = scene.CreateNode("n");
  uint64_t t0 = n->TransformStamp(), s0 = n->StateStamp(), st0 = scene.StructureStamp();
  n->SetLocalPosition({1, 0, 0});
  EXPECT_GT(n->TransformStamp(), t0);
  EXPECT_EQ(s0, n->StateStamp());
  n->SetActive(false);
  EXPECT_GT(n->StateStamp(), s0);
  n->CreateChild("c");
  EXPECT_GT(scene.StructureStamp(), st0);
}

}  // namespace
}  // namespace Orvanta::Engine
