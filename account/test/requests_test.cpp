// The sign-in and sign-out bodies and the privacy-policy check.
#include <gtest/gtest.h>

#include "account/login_form_state.h"
#include "account/login_request.h"
#include "account/policy_check.h"

namespace Orvanta::Panel {
namespace {

TEST(LoginRequestTest, MembersInOrderWithPhoneOrId) {
  // Eleven digits go out as "Phone"; any other account goes out as "id". Either way the account is
  // the last member, after the fixed ones.
  EXPECT_EQ(
      LoginBody("13800000001", "demo1234", "02AABBCCDDEE"),
      R"({"Pwd":"6e9bece1914809fb8493146417e722f6","LoginMethod":2,"ClientId":"02AABBCCDDEE",)"
      R"("channel":"0","softwareId":"Orvanta","Phone":"13800000001"})");
  // An empty client id is still written as a member, not left out.
  EXPECT_EQ(LoginBody("abc", "demo1234", ""),
            R"({"Pwd":"6e9bece1914809fb8493146417e722f6","LoginMethod":2,"ClientId":"",)"
            R"("channel":"0","softwareId":"Orvanta","id":"abc"})");
  // Not exactly 11 digits: an id.
  EXPECT_NE(LoginBody("1380000000", "x", "").find(R"("id":"1380000000")"), std::string::npos);
  // One digit too many is tested as well as one too few, so a check for "at least 11" would fail
  // here.
  EXPECT_NE(LoginBody("138000000012", "x", "").find(R"("id":"138000000012")"), std::string::npos);
  // Quotes in the account stay inside the member.
  EXPECT_NE(LoginBody("a\"b", "x", "").find(R"("id":"a\"b")"), std::string::npos);
}

TEST(LoginRequestTest, LogoutBody) {
  // Unlike in the sign-in body, the id comes first, and no password digest is sent.
  EXPECT_EQ(LogoutBody("demo01", "02AABBCCDDEE"),
            R"({"id":"demo01","ClientId":"02AABBCCDDEE","channel":"0","softwareId":"Orvanta"})");
}

// Builds a service reply as the policy check receives it. With a null data pointer r.data keeps
// its default, which stands for a reply without data.
Define::ObservableResponse<Json::Value> Answer(int code, const char* data) {
  Define::ObservableResponse<Json::Value> r;
  r.code = code;
  r.message = "m";
  if (data) r.data = Json::Parse(data);
  return r;
}

TEST(PolicyCheckTest, EveryBranch) {
  using S = std::optional<std::string>;
  // The expected value is two opposite flags, then the version and the address. The first flag is
  // true where the service's version differs from the stored one, as with "2" against "1". A
  // failure code, missing data, data of the wrong shape or a missing version all give the same
  // result: flags false and true, and neither text. In the "service failure" row, version "9" is
  // therefore ignored although "2" is stored. A missing url beside a valid version gives ""
  // instead of no value.
  const struct Case {
    const char* name;
    int code;
    const char* data;
    const char* stored;
    PolicyCheck expected;
  } cases[] = {
      {"new version",
       200,
       R"({"version":"2","url":"https://h/p"})",
       "1",
       {true, false, S("2"), S("https://h/p")}},
      {"first start",
       200,
       R"({"version":"1","url":"https://h/p"})",
       "",
       {true, false, S("1"), S("https://h/p")}},
      {"same version",
       200,
       R"({"version":"2","url":"https://h/p"})",
       "2",
       {false, true, S("2"), S("https://h/p")}},
      {"version as a number",
       200,
       R"({"version":3,"url":"u"})",
       "3",
       {false, true, S("3"), S("u")}},
      {"member names in another case",
       200,
       R"({"Version":"2","URL":"u"})",
       "2",
       {false, true, S("2"), S("u")}},
      {"no url", 200, R"({"version":"2"})", "2", {false, true, S("2"), S("")}},
      {"no data", 200, nullptr, "2", {false, true, {}, {}}},
      {"service failure", 500, R"({"version":"9"})", "2", {false, true, {}, {}}},
      {"other code", 401, nullptr, "", {false, true, {}, {}}},
      {"data not a dictionary", 200, R"(["2"])", "2", {false, true, {}, {}}},
      {"dictionary without version", 200, R"({"url":"u"})", "", {false, true, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored version is passed as text, so the number 3 in a reply has to equal "3".
    EXPECT_EQ(DecidePolicyCheck(Answer(c.code, c.data), c.stored), c.expected);
  }
}

}  // namespace
}  // namespace Orvanta::Panel

namespace Orvanta::Panel {
namespace {

TEST(LoginFormStateTest, StartsFromTheRememberedRuleThenFollowsTheLiveRules) {
  // Remembered password of 14 characters with a digit: CanLogin says no (at most 12).
  LoginFormState form;
  // These three calls are the first complete set of reports; the value given to SetEnabled
  // afterwards stands until another report comes.
  form.AccountChanged("13800000001");
  form.PasswordChanged("abcdefghij1234");
  form.AgreementChanged(true);
  form.SetEnabled(false);
  EXPECT_FALSE(form.LoginEnabled());
  // The value is the same as before, but it still counts as a report and triggers the live rules,
  // which accept 14 characters.
  form.AgreementChanged(true);  // the next report decides by the live rules
  EXPECT_TRUE(form.LoginEnabled());

  // Eight letters without a digit stay refused by the live rule.
  form.PasswordChanged("abcdefgh");
  EXPECT_FALSE(form.LoginEnabled());
  form.PasswordChanged("abcdefg1");
  EXPECT_TRUE(form.LoginEnabled());
  form.AgreementChanged(false);
  EXPECT_FALSE(form.LoginEnabled());
  form.AgreementChanged(true);
  form.AccountChanged("a_b");  // the live account rule allows underscores
  EXPECT_TRUE(form.LoginEnabled());
  // Two characters are below the account rule's minimum of three.
  form.AccountChanged("ab");
  EXPECT_FALSE(form.LoginEnabled());
}

TEST(LoginFormStateTest, NothingChangesUntilAllThreeReported) {
  LoginFormState form;
  // Set first, so that a premature decision on the invalid "x" and "y" would show as a change to
  // false.
  form.SetEnabled(true);
  form.AccountChanged("x");
  form.PasswordChanged("y");
  EXPECT_TRUE(form.LoginEnabled());
  // The third kind of report completes the set, and from here on the rules decide.
  form.AgreementChanged(false);
  EXPECT_FALSE(form.LoginEnabled());
}

}  // namespace
}  // namespace Orvanta::Panel
