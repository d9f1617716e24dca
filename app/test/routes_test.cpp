// The route table: any subset of it registers, each entry with its diagnostic lines.
#include <gtest/gtest.h>

#include "app/route_table.h"
#include "ui/nav/route_manager.h"
#include "ui/test/ui_test_support.h"

namespace Orvanta::App {
namespace {

// Runs the route table through the shared route manager in three steps: clear, register two keys
// singly, then register the rest. The manager outlives the test, so the table's keys are removed
// before and after it.
TEST(AppRouteTableTest, RegistersAnySubsetWithItsDiagnosticLines) {
  UI::Testing::LogCapture log;
  auto& routes = Utilities::RouteManager::Shared();
  for (const auto& e : RouteTable()) routes.Unregister(e.key);
  EXPECT_EQ(RouteTable().size(), 19u);

  EXPECT_TRUE(RegisterRoute("FolderDetail"));
  EXPECT_TRUE(RegisterRoute("HomePage"));
  EXPECT_FALSE(RegisterRoute("HomePage"));
  EXPECT_FALSE(RegisterRoute("NoSuchPage"));
  EXPECT_EQ(log.debug,
            (std::vector<std::string>{"floaderDetail", "FloderDetail加载成功", "Mine加载成功"}));
  QString path;
  ASSERT_TRUE(routes.TryGet("HomePage", path));
  EXPECT_EQ(path, "Prefab/Mine");
  ASSERT_TRUE(routes.TryGet("ModeManage", path) == false);

  // The table has 19 entries and two are already registered, so 17 remain. They add 17 debug lines
  // to the first three, which puts the launcher's line at index 3.
  EXPECT_EQ(RegisterAllRoutes(), 17);
  ASSERT_TRUE(routes.TryGet("ModeManage", path));
  EXPECT_EQ(path, "Prefab/ModelManage");
  ASSERT_TRUE(routes.TryGet("LaunchPanel", path));
  EXPECT_EQ(path, "Prefab/Launch");
  EXPECT_EQ(log.debug.size(), 3u + 17u);
  EXPECT_EQ(log.debug[3], "Launcher加载成功");
  for (const auto& e : RouteTable()) routes.Unregister(e.key);
}

}  // namespace
}  // namespace Orvanta::App
