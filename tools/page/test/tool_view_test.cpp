// The tool bar from its templates, and its wiring to the tools.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/scene.h"
#include "tools/clip_box.h"
#include "tools/measure.h"
#include "tools/page/model_tools.h"
#include "tools/page/tool_binding.h"
#include "tools/page/tool_view.h"
#include "ui/nav/view_query.h"
#include "ui/test/ui_test_support.h"
#include "ui/widgets/sprite_image.h"

namespace Orvanta::Model::Tools {
namespace {

// Records every call, into one log shared by the four tools.
class LoggingTool : public Common::IToggleable {
 public:
  LoggingTool(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {}
  bool IsDisposed() const override { return disposed_; }
  void Dispose() override { disposed_ = true; }
  void Toggle() override {}
  void SetVisible(bool) override {}
  // SetActive is the one call that writes to the log, so the log shows the order in which tools
  // were switched.
  void SetActive(bool active) override { log_.push_back(name_ + (active ? " on" : " off")); }
  void Synchronize() override {}

 private:
  std::string name_;
  // A reference, so the test's vector has to be declared before the tools and outlive them.
  std::vector<std::string>& log_;
  bool disposed_ = false;
};

class ToolViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The QML text imports Orvanta.Tools, so the types must be registered before Create compiles
    // it.
    RegisterToolQmlTypes();
    view_ = qobject_cast<ToolView*>(f.Create(R"(import Orvanta.Tools
ToolView {
    width: 700
    height: 168
    toolScroll: scroll
    Flickable { id: scroll; anchors.fill: parent }
})"));
    ASSERT_NE(view_, nullptr);
  }

  // Declared before the fixture, so it is constructed first and destroyed last.
  UI::Testing::MessageTrap trap;
  UI::Testing::UiFixture f;
  ToolView* view_ = nullptr;
};

TEST_F(ToolViewTest, FourToolsAQuarterWideEach) {
  ASSERT_EQ(view_->Binders().size(), 4);
  // A quarter of the 700 wide list: 700 / 4 = 175, which puts the buttons at x = 0, 175, 350 and
  // 525.
  EXPECT_DOUBLE_EQ(view_->ItemWidth(), 175);
  const char* labels[] = {"逐层显示", "测量", "裁剪盒", "斜切面"};
  const char* icons[][2] = {{"Sprite/RankDisplay_active", "Sprite/RankDisplay_normal"},
                            {"Sprite/measure_active", "Sprite/measure_normal"},
                            {"Sprite/ClipBox_active", "Sprite/ClipBox_normal"},
                            {"Sprite/ClipPlane_active", "Sprite/ClipPlane_normal"}};
  for (int i = 0; i < 4; ++i) {
    Utilities::FunctionBinder* b = view_->Binders()[i];
    EXPECT_EQ(UI::FirstText(b)->property("text").toString().toStdString(), labels[i]);
    EXPECT_EQ(b->position(), QPointF(175.0 * i, 0));
    EXPECT_EQ(b->size(), QSizeF(175, 168));
    // The checks below depend on the order of the found images: the active icon first, then the
    // normal one.
    const auto images = b->findChildren<UI::SpriteImage*>();
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0]->Source().toStdString(), icons[i][0]);
    EXPECT_EQ(images[1]->Source().toStdString(), icons[i][1]);
    EXPECT_GT(images[1]->width(), 0);
  }
  EXPECT_TRUE(trap.Take().isEmpty());
}

TEST_F(ToolViewTest, OneToolAtATimeThePreviousGoesFirst) {
  std::vector<std::string> log;
  Engine::Scene scene;
  Engine::Node* group = scene.CreateNode("ModelGroup");
  // Study type 2 keeps button 0 enabled, which the clicks on it further down need.
  ToolBinding binding(
      *view_, group,
      {std::make_shared<LoggingTool>("rank", log), std::make_shared<LoggingTool>("measure", log),
       std::make_shared<LoggingTool>("box", log), std::make_shared<LoggingTool>("plane", log)},
      2);
  std::vector<bool> slider;
  binding.onSliderShown = [&](bool shown) { slider.push_back(shown); };
  // Goes in through the button's own signal, so the path from binder to proxy to Switch is tested
  // and not Switch alone.
  auto click = [&](int i) { QMetaObject::invokeMethod(view_->Binders()[i]->Button(), "clicked"); };

  click(2);
  EXPECT_EQ(group->LocalScale(), Engine::Vec3(0.8f));
  click(3);  // the box is off before the plane comes on
  EXPECT_EQ(group->LocalScale(), Engine::Vec3(1));
  // The first click on 0 turns the plane off and the layer display on; the second turns the layer
  // display off and leaves nothing selected.
  click(0);
  click(0);
  EXPECT_EQ(log, (std::vector<std::string>{"box on", "box off", "plane on", "plane off", "rank on",
                                           "rank off"}));
  // Switch calls onSliderShown for index 0 alone, so the clicks on the box and the plane add
  // nothing here.
  EXPECT_EQ(slider, (std::vector<bool>{true, false}));
  EXPECT_EQ(binding.Selected(), -1);
  EXPECT_FALSE(view_->Binders()[3]->Selected());
}

TEST_F(ToolViewTest, LayerDisplayOnlyForTypesOneAndTwo) {
  std::vector<std::string> log;
  Engine::Scene scene;
  // Null entries are allowed: their buttons get no proxy. Study type 5 is neither 1 nor 2, so
  // button 0 is disabled although it has a tool.
  ToolBinding binding(*view_, scene.CreateNode("ModelGroup"),
                      {std::make_shared<LoggingTool>("rank", log), nullptr, nullptr, nullptr}, 5);
  EXPECT_FALSE(view_->Binders()[0]->Enabled());
}

// The wiring waits for a bar that has no size yet, binds once it is laid out, and lets
// it go again without touching the tools.
TEST_F(ToolViewTest, ModelToolsBindTheBarOnceItIsLaidOut) {
  // Without a width and height the Flickable fills an empty bar, so LayOut returns before it
  // creates a button.
  auto* bar = qobject_cast<ToolView*>(f.Create(R"(import Orvanta.Tools
ToolView {
    toolScroll: scroll
    Flickable { id: scroll; anchors.fill: parent }
})"));
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->Binders().isEmpty());
  Engine::Scene scene;
  scene.CreateNode("Main Camera")->AddComponent<Engine::Camera>();
  Engine::Node* group = scene.CreateNode("ModelGroup");
  Engine::Node* tissues = scene.CreateNode("TissueGroup", group);
  ModelTools tools(*group, *tissues, ModelTools::Study{"guid-1", 200, std::nullopt, {}});
  EXPECT_EQ(tools.MeasureTool()->GetNode().Name(), "TissueGroup");
  EXPECT_EQ(&tools.Rank()->GetNode(), group);
  int bound = 0;
  tools.BindTo(*bar, 2, [&](ToolBinding&) { ++bound; });
  // BindTo has only connected to laidOut so far; neither the binding nor the callback may come
  // before the buttons.
  EXPECT_EQ(tools.Binding(), nullptr);
  EXPECT_EQ(bound, 0);

  // The new size reaches LayOut, which creates the buttons and emits laidOut, and the waiting
  // connection then binds.
  bar->setSize(QSizeF(700, 168));
  f.Frames(2);
  ASSERT_NE(tools.Binding(), nullptr);
  EXPECT_EQ(bound, 1);
  EXPECT_TRUE(bar->Binders()[ToolBinding::kRankDisplay]->Enabled());
  QMetaObject::invokeMethod(bar->Binders()[ToolBinding::kClipBox]->Button(), "clicked");
  // The click has passed through the proxy and Switch to the real clip box, which also shrinks the
  // model group.
  EXPECT_TRUE(tools.Box()->ActiveSelf.Value());
  EXPECT_EQ(group->LocalScale(), Engine::Vec3(0.8f));
  EXPECT_EQ(tools.Binding()->Selected(), ToolBinding::kClipBox);

  tools.Unbind();
  EXPECT_EQ(tools.Binding(), nullptr);
  // LayOut stops early because itemWidth is already set, and Unbind has dropped the connection as
  // well.
  bar->setWidth(600);  // laid out again: no second binding
  f.Frames(2);
  EXPECT_EQ(bound, 1);
  // Unbind takes the proxies off the buttons but does not switch the tool off, so the box is still
  // on.
  EXPECT_TRUE(tools.Box()->ActiveSelf.Value());
}

}  // namespace
}  // namespace Orvanta::Model::Tools
