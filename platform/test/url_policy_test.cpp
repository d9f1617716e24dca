/*
 * Checks the address and file name rules through tables of inputs with the expected answer, plus
 * single ParseUrl results. The rows do not depend on each other; a failing one prints its input
 * and the rest still run.
 */
#include "platform/url_policy.h"

#include <gtest/gtest.h>

#include "platform/plain_name.h"

namespace Orvanta::Platform {
namespace {

TEST(UrlPolicy, BrowsableOnlyForHttpAndHttpsWithAHost) {
  const struct {
    const char* url;
    bool browsable;
  } cases[] = {
      {"https://example.com/policy.html", true},
      {"http://example.com", true},
      {"HTTPS://Example.COM:8443/a?b=c#d", true},
      {"https://user@example.com/", true},
      {"https://[2001:db8::1]:443/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"javascript://example.com/%0aalert(1)", false},
      {"ftp://example.com/file", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"mailto:someone@example.com", false},
      {"market://details?id=x", false},
      {"", false},
      {"https://", false},
      {"https:///path", false},
      {"http:example.com", false},
      {"//example.com/path", false},
      {" https://example.com", false},
      {"https://exa mple.com", false},
      {"https://example.com\\@evil.example/", false},
      {"https://example.com/\n", false},
      {"https://example.com:80x/", false},
      {"https://[::1/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsBrowsableUrl(c.url), c.browsable) << c.url;
  }
}

TEST(UrlPolicy, ParseSplitsSchemeHostAndPort) {
  // The "@" in the query comes after the authority and must not be taken for the end of the
  // userinfo.
  auto parts = ParseUrl("HTTP://Alice@LocalHost:8080/x?y=1@z");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->scheme, "http");
  EXPECT_EQ(parts->host, "localhost");
  EXPECT_EQ(parts->port, "8080");
  // The userinfo of the authority is not the host.
  parts = ParseUrl("http://127.0.0.1@evil.example/");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->host, "evil.example");
  // The colons inside the brackets belong to the address; only the one after "]" starts the port.
  parts = ParseUrl("https://[::1]:9/");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->host, "::1");
  EXPECT_EQ(parts->port, "9");
}

TEST(UrlPolicy, LoopbackHosts) {
  // Names that merely begin like a loopback address do not count, nor does the short form "127.1",
  // which inet_pton refuses.
  const struct {
    const char* host;
    bool loopback;
  } cases[] = {
      {"localhost", true},
      {"LOCALHOST", true},
      {"127.0.0.1", true},
      {"127.255.0.9", true},
      {"::1", true},
      {"[::1]", true},
      {"0:0:0:0:0:0:0:1", true},
      {"::ffff:127.0.0.1", true},
      {"128.0.0.1", false},
      {"10.0.0.1", false},
      {"0.0.0.0", false},
      {"::", false},
      {"::ffff:10.0.0.1", false},
      {"localhost.example", false},
      {"127.0.0.1.nip.io", false},
      {"example.com", false},
      {"127.1", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
  }
}

TEST(PlainName, RefusesSeparatorsDotSegmentsAndControlCharacters) {
  // The name is a std::string because the row with the NUL needs its length of 3; a plain C string
  // would end after "a". The length limit lies between 255 and 256.
  const struct {
    std::string name;
    bool plain;
  } cases[] = {
      {"AR3D", true},
      {"DownLoadShare_3D.png", true},
      {"病例 1", true},
      {"..hidden", true},
      {"a.b.c", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"../AR3D", false},
      {"/abs", false},
      {"a\\b", false},
      {"..\\x", false},
      {std::string("a\0b", 3), false},
      {"line\nbreak", false},
      {std::string(255, 'x'), true},
      {std::string(256, 'x'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPlainName(c.name), c.plain) << c.name;
  }
}

}  // namespace
}  // namespace Orvanta::Platform
