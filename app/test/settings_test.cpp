// The app's settings and the JSON conventions it relies on.
#include <gtest/gtest.h>

#include <map>

#include "app/app_settings.h"
#include "core/record/json.h"
#include "net/records/user_login_info.h"

namespace Orvanta::App {
namespace {

// Checks how settings are built from arguments and environment variables, and how the JSON codec
// treats null, unknown and date members. The tests pass their arguments and a map of variables
// through this helper, which puts the program name in front as argv has it. Lookups go to the map,
// not the process environment, so a name missing from it reads as unset whatever the machine has
// set.
ParsedSettings Parse(std::vector<std::string> args, std::map<std::string, std::string> env) {
  args.insert(args.begin(), "orvanta");
  return ParseSettings(args, [&env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

TEST(AppSettingsTest, DefaultsToTheEmbeddedServiceOnLoopback) {
  const auto p = Parse({}, {{"HOME", "/home/u"}});
  ASSERT_TRUE(p.error.empty());
  EXPECT_EQ(p.settings.host, "https://127.0.0.1:8443/");
  EXPECT_EQ(p.settings.caFile, "/home/u/.local/share/orvanta-demo-server/tls/ca.pem");
  EXPECT_FALSE(p.settings.debugLog);
  // XDG_DATA_HOME stands in for the whole "$HOME/.local/share" prefix, so "/d" gives
  // "/d/orvanta-demo-server/tls/ca.pem".
  EXPECT_EQ(Parse({}, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}}).settings.caFile,
            "/d/orvanta-demo-server/tls/ca.pem");
  // A relative XDG_DATA_HOME is not a base directory.
  EXPECT_EQ(Parse({}, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "d"}}).settings.caFile,
            "/home/u/.local/share/orvanta-demo-server/tls/ca.pem");
}

TEST(AppSettingsTest, EnvironmentThenCommandLine) {
  const std::map<std::string, std::string> env{{"HOME", "/h"},
                                               {"ORVANTA_HOST", "https://10.0.0.2:9000"},
                                               {"ORVANTA_CA_FILE", "/etc/ca.pem"},
                                               {"ORVANTA_DEBUG", "1"}};
  auto p = Parse({}, env);
  // The host comes out with a closing slash even when given without one; the one below, which
  // already ends in a slash, doesn't gain a second.
  EXPECT_EQ(p.settings.host, "https://10.0.0.2:9000/");
  EXPECT_EQ(p.settings.caFile, "/etc/ca.pem");
  EXPECT_TRUE(p.settings.debugLog);
  // The same environment is passed again, so these values show that an option beats its variable.
  p = Parse({"--host", "https://127.0.0.1:4443/", "--ca-file", "/tmp/ca.pem", "--screenshot-dir",
             "/tmp/s", "--quit-after", "20"},
            env);
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_EQ(p.settings.host, "https://127.0.0.1:4443/");
  EXPECT_EQ(p.settings.caFile, "/tmp/ca.pem");
  EXPECT_EQ(p.settings.screenshotDir, "/tmp/s");
  EXPECT_EQ(p.settings.quitAfter, 20);
}

TEST(AppSettingsTest, BadCommandLines) {
  // In order: an option without its value, a value that isn't a number, a negative one, a number
  // with trailing text, an unknown option and a stray argument.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--host"},
                                             {"--quit-after", "x"},
                                             {"--quit-after", "-1"},
                                             {"--quit-after", "5s"},
                                             {"--frobnicate"},
                                             {"extra"}}) {
    EXPECT_FALSE(Parse(args, {}).error.empty()) << args[0];
  }
  EXPECT_TRUE(Parse({"--help"}, {}).help);
}

// What the app relies on from the JSON codec, for every serialisation: null members
// omitted, unknown members ignored, dates as "yyyy-MM-dd HH:mm:ss".
TEST(AppSettingsTest, JsonDefaults) {
  DOs::UserLoginInfo info;
  info.id = "demo01";
  info.createTime = DateTime::Parse("2024-05-02 09:30:00").value();
  const std::string json = Json::ToJson(info);
  EXPECT_EQ(json.find("\"phone\""), std::string::npos);
  EXPECT_NE(json.find(R"("createTime":"2024-05-02 09:30:00")"), std::string::npos);
  // The key "ID" fills id despite the different case, and the unknown member is skipped with its
  // nested object, so loginCount after it is still read.
  const auto back =
      Json::FromJson<DOs::UserLoginInfo>(R"({"ID":"x","unknown":{"a":1},"loginCount":2})");
  EXPECT_EQ(back.id, "x");
  EXPECT_EQ(back.loginCount, 2);
}

}  // namespace
}  // namespace Orvanta::App
