/*
 * Checks the URL and form encoders against exact expected strings, then the service addresses
 * derived from the configured host. The encoder tests are pure calls, while the host tests change
 * a setting shared by the process. Their fixture therefore puts the default host back after each
 * test, and both host tests count on starting from it.
 */
#include "net/url_encode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "net/network_link.h"

namespace Orvanta {
namespace {

using Common::AppendPathSegment;
using Common::FormEncode;
using Common::QueryString;
using Common::UrlEncode;
using Common::UrlEncodePathSegment;
using Define::NetworkLink;

TEST(UrlEncodeTest, ValuesCannotAddOrChangeQueryMembersOrPathSegments) {
  struct Case {
    const char* value;
    const char* encoded;
  };
  const Case cases[] = {
      {"RLV/BW", "RLV%2FBW"},       {"a&userId=b", "a%26userId%3Db"}, {"x?y#z", "x%3Fy%23z"},
      {"100%", "100%25"},           {"a b+c", "a%20b%2Bc"},           {"肝", "%E8%82%9D"},
      {"AZaz09-._~", "AZaz09-._~"}, {"../etc", "..%2Fetc"},           {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.value), c.encoded) << c.value;
  // The length is passed explicitly because the text holds a NUL byte, at which a plain C string
  // would end. All five bytes must come through.
  EXPECT_EQ(UrlEncode(std::string("a\0b\r\n", 5)), "a%00b%0D%0A");

  EXPECT_EQ(UrlEncodePathSegment(".."), "%2E%2E");
  EXPECT_EQ(UrlEncodePathSegment("."), "%2E");
  EXPECT_EQ(UrlEncodePathSegment("a.b"), "a.b");
  // The dots stay as they are, since the value is not made of dots alone; encoding its slashes is
  // enough to keep it one segment.
  EXPECT_EQ(AppendPathSegment("https://h/api/ARFile/download/", "id/../../x"),
            "https://h/api/ARFile/download/id%2F..%2F..%2Fx");

  EXPECT_EQ(QueryString({{"userId", "u 1"}, {"type", "RLV/BW"}}), "?userId=u%201&type=RLV%2FBW");
  EXPECT_EQ(QueryString({}), "");
}

TEST(UrlEncodeTest, FormBodyUsesFormEncoding) {
  EXPECT_EQ(
      FormEncode({{"userId", "u1"}, {"type", "RLV/SLV"}, {"formulas", R"([{"a":"身 高*2"}])"}}),
      "userId=u1&type=RLV%2FSLV&formulas=%5B%7B%22a%22%3A%22%E8%BA%AB+%E9%AB%98*2%22%7D%5D");
  // The two encoders differ here: '~' stays as it is in UrlEncode but is escaped in a form body,
  // where a space becomes '+'.
  EXPECT_EQ(FormEncode({{"a b", "~"}}), "a+b=%7E");
}

class NetworkLinkTest : public ::testing::Test {
 protected:
  void TearDown() override { NetworkLink::SetHost(NetworkLink::DefaultHost); }
};

TEST_F(NetworkLinkTest, HostIsASettingAndEveryAddressFollowsIt) {
  EXPECT_EQ(NetworkLink::Host(), "https://127.0.0.1:8443/");
  EXPECT_EQ(NetworkLink::ImageHost(), "https://127.0.0.1:8443");

  NetworkLink::SetHost("https://studies.example.org:9443");
  // The host was set without a trailing slash: Host() supplies one for joining paths, and
  // ImageHost() has none.
  EXPECT_EQ(NetworkLink::Host(), "https://studies.example.org:9443/");
  EXPECT_EQ(NetworkLink::ImageHost(), "https://studies.example.org:9443");
  EXPECT_EQ(NetworkLink::Login(), "https://studies.example.org:9443/api/ARAuth/login");
  EXPECT_EQ(NetworkLink::SendSMS(), "https://studies.example.org:9443/api/SmsMessage/sendSms/");
  EXPECT_EQ(NetworkLink::Holo_UpdateLiverVolumeFormula(),
            "https://studies.example.org:9443/api/ARCourageFormula/update");

  // Below a path prefix the endpoints follow it; cover images stay at the origin.
  NetworkLink::SetHost("https://[::1]:8443/orvanta/");
  EXPECT_EQ(NetworkLink::GetDepartmentList(), "https://[::1]:8443/orvanta/api/Department");
  EXPECT_EQ(NetworkLink::ImageHost(), "https://[::1]:8443");
}

TEST_F(NetworkLinkTest, MalformedHostsAreRefused) {
  // In turn: empty, no scheme, a scheme other than http(s), no host name, a query, a fragment, and
  // a space in the host.
  for (const char* bad : {"", "studies.example.org/", "ftp://h/", "https:///", "https://h/?a=1",
                          "https://h/#x", "https://h /"}) {
    EXPECT_THROW(NetworkLink::SetHost(bad), std::invalid_argument) << bad;
  }
  // A refused host must leave the previous setting untouched.
  EXPECT_EQ(NetworkLink::Host(), "https://127.0.0.1:8443/");
}

}  // namespace
}  // namespace Orvanta
