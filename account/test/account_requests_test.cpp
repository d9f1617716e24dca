// The bodies and addresses of the registration, password and profile calls, and the
// reading of the phone check's plain reply.
#include <gtest/gtest.h>

#include "account/account_requests.h"
#include "net/network_link.h"

namespace Orvanta::Panel {
namespace {

// Literal digests keep the expected bodies independent of the hashing code that builds the real
// ones.
constexpr const char* kMd5Code = "e10adc3949ba59abbe56e057f20f883e";      // "123456"
constexpr const char* kMd5Password = "6e5e58f45bda5be953e63b78503d02f3";  // "demo1234"

TEST(AccountRequestsTest, BodiesCarryDigestsWithMembersInOrder) {
  // Whole strings are compared, so member order and letter case count: this body has "Phone", the
  // password change below "phone".
  EXPECT_EQ(PasswordBody("13900000009", "demo1234", "123456", "02AABBCCDDEE"),
            std::string(R"({"Phone":"13900000009","Pwd":")") + kMd5Password + R"(","SmsCode":")" +
                kMd5Code + R"(","ClientId":"02AABBCCDDEE"})");
  EXPECT_EQ(ChangePasswordBody("13900000009", "demo1234"),
            std::string(R"({"phone":"13900000009","Pwd":")") + kMd5Password + R"("})");
  // The argument holds a bare quote, while the raw string expects the backslash before it that
  // JSON needs.
  EXPECT_EQ(UserInfoBody("13900000009", "王\"医生", "a@b.cn", "市一院", "中山路1号"),
            R"({"phone":"13900000009","name":"王\"医生","Email":"a@b.cn",)"
            R"("CompanyName":"市一院","CompanyAddress":"中山路1号"})");
  // The argument's real line feed has to come out as the two characters \n.
  EXPECT_EQ(FeedBackBody("u1", "很好\n用"), R"({"userId":"u1","Reason":"很好\n用"})");
}

TEST(AccountRequestsTest, TheCodeCheckSendsTheDigestAndEncodesThePhone) {
  Define::NetworkLink::SetHost("https://svc.test/");
  EXPECT_EQ(CheckSmsCodeUrl("13900000009", "123456"),
            std::string("https://svc.test/api/SmsMessage/checkSmCode?phone=13900000009&smsCode=") +
                kMd5Code);
  // Unescaped, "1&x=2" would end the phone at "1" and add a parameter x. The digest is that of the
  // code "1".
  EXPECT_EQ(CheckSmsCodeUrl("1&x=2", "1"),
            "https://svc.test/api/SmsMessage/checkSmCode?phone=1%26x%3D2&smsCode="
            "c4ca4238a0b923820dcc509a6f75849b");
}

TEST(AccountRequestsTest, PhoneCheckRepliesOfIntegersOnly) {
  struct Case {
    const char* text;
    PhoneCheck parsed;
    bool registered;
  };
  // A reply is taken whole or not at all: one value that is not an integer leaves the map empty.
  // Registered means that ret is exactly 1, so 0, 2 and a missing ret all say no.
  const Case cases[] = {
      {R"({"ret":1})", {{"ret", 1}}, true},
      {R"({"ret":0})", {{"ret", 0}}, false},
      {R"({"ret":2,"n":5})", {{"ret", 2}, {"n", 5}}, false},
      {R"({})", {}, false},
      {R"({"ret":"1"})", {}, false},
      {R"({"ret":1.5})", {}, false},
      {R"([1])", {}, false},
      {R"({"code":200,"message":"ok","data":null})", {}, false},
      {"<html>", {}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PhoneCheck parsed = ParsePhoneCheck(c.text);
    // Checked apart from IsRegistered, since an empty map and {"ret":0} both read as not
    // registered.
    EXPECT_EQ(parsed, c.parsed);
    EXPECT_EQ(IsRegistered(parsed), c.registered);
  }
}

}  // namespace
}  // namespace Orvanta::Panel
