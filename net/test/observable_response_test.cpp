/*
 * Checks how the answer envelope is read from JSON and printed as text, using payloads of several
 * kinds: records, lists, plain strings and raw JSON. The tests feed literal texts to FromJson or
 * fill an envelope by hand, so they need neither network nor event loop. They also pin the default
 * envelope that ServiceCall hands out after a failure, and the intervals, one of which is its
 * time-out.
 */
#include "net/observable_response.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/records/records.h"
#include "net/ui_interval.h"

namespace Orvanta::Define {
namespace {

using DOs::AROverlayListModel;
using DOs::SSOInfo;
using DOs::UserLoginInfo;

TEST(ObservableResponse, DecodesEnvelopeAndPayload) {
  const auto r = ObservableResponse<UserLoginInfo>::FromJson(
      R"({"code":200,"message":"登录成功","data":{"id":"u1","pwd":"t0k","loginCount":1}})");
  EXPECT_EQ(r.code, 200);
  EXPECT_TRUE(r.IsSuccess());
  EXPECT_EQ(r.message, "登录成功");
  ASSERT_TRUE(r.data.has_value());
  EXPECT_EQ(r.data->token(), "Bearer t0k");

  // The envelope's names are accepted with a capital first letter too, and the payload may be a
  // list.
  const auto upper = ObservableResponse<std::vector<SSOInfo>>::FromJson(
      R"({"Code":401,"Message":"账号已在其他设备登录","Data":[{"ClientId":"A"}]})");
  EXPECT_EQ(upper.code, 401);
  EXPECT_FALSE(upper.IsSuccess());
  EXPECT_EQ(upper.message, "账号已在其他设备登录");
  ASSERT_TRUE(upper.data.has_value());
  EXPECT_EQ(upper.data->at(0).ClientId, "A");
}

TEST(ObservableResponse, MissingPartsAndNullData) {
  // Absent parts are no error: code stays 0, message is empty and data is unset.
  const auto empty = ObservableResponse<AROverlayListModel>::FromJson("{}");
  EXPECT_EQ(empty.code, 0);
  EXPECT_EQ(empty.message, "");
  EXPECT_FALSE(empty.data.has_value());

  const auto nulls = ObservableResponse<AROverlayListModel>::FromJson(
      R"({"code":200,"message":null,"data":null})");
  EXPECT_EQ(nulls.code, 200);
  // A null message reads as an empty string, just like an absent one.
  EXPECT_EQ(nulls.message, "");
  EXPECT_FALSE(nulls.data.has_value());

  // A payload nobody reads decodes whatever its shape.
  const auto any = ObservableResponse<Json::Value>::FromJson(
      R"({"code":200,"message":"ok","data":[1,{"a":"b"}]})");
  ASSERT_TRUE(any.data.has_value());
  EXPECT_TRUE(any.data->is_array());
  const auto text = ObservableResponse<std::string>::FromJson(R"({"code":200,"data":"正确"})");
  EXPECT_EQ(text.data, "正确");
}

TEST(ObservableResponse, UndecodableTextThrows) {
  using R = ObservableResponse<UserLoginInfo>;
  // Text that is not JSON gives ParseError; valid JSON of the wrong shape, as in the lines after,
  // gives DecodeError.
  EXPECT_THROW(R::FromJson("<html>502 Bad Gateway</html>"), Json::ParseError);
  EXPECT_THROW(R::FromJson(""), Json::ParseError);
  EXPECT_THROW(R::FromJson("[]"), Json::DecodeError);
  // A number written as a string is refused, not converted.
  EXPECT_THROW(R::FromJson(R"({"code":"200"})"), Json::DecodeError);
  try {
    R::FromJson(R"({"code":200,"data":{"loginCount":"3"}})");
    FAIL() << "no error";
  } catch (const Json::DecodeError& e) {
    // The path runs from the root "$" through the envelope into the payload, naming the exact
    // field.
    EXPECT_EQ(e.Path(), "$.data.loginCount");
  }
}

TEST(ObservableResponse, DefaultStandsForAFailedCall) {
  const auto d = ObservableResponse<UserLoginInfo>::Default();
  EXPECT_EQ(d.code, 500);
  EXPECT_EQ(d.message, "当前网络不通畅,请检查你的网络");
  EXPECT_FALSE(d.data.has_value());
  EXPECT_FALSE(d.IsSuccess());
  // Without data, the label is still printed with nothing after it.
  EXPECT_EQ(d.ToString(), "code: 500, message: 当前网络不通畅,请检查你的网络, data: ");
}

TEST(ObservableResponse, TextForm) {
  ObservableResponse<DOs::ProsthesisInfo> withText{};
  withText.code = 200;
  withText.message = "ok";
  withText.data = DOs::ProsthesisInfo{"F", "T", "S", "D"};
  EXPECT_EQ(withText.ToString(),
            "code: 200, message: ok, data: FactoryName = F, Type = T, Size = S, Description=D");

  // Records without a text form show their type only: the token stays out of logs.
  ObservableResponse<UserLoginInfo> user{};
  user.code = 200;
  user.data = UserLoginInfo{};
  user.data->pwd = "secret-token";
  EXPECT_EQ(user.ToString(), "code: 200, message: , data: UserLoginInfo");

  ObservableResponse<std::vector<SSOInfo>> list{};
  list.data = std::vector<SSOInfo>(2);
  // A list shows its length only, not its elements.
  EXPECT_EQ(list.ToString(), "code: 0, message: , data: List(2)");

  ObservableResponse<std::string> text{};
  text.code = 401;
  text.message = "未登录";
  text.data = "x";
  // A string payload is printed in full, unlike a record without a text form.
  EXPECT_EQ(text.ToString(), "code: 401, message: 未登录, data: x");
}

TEST(UIInterval, Values) {
  // ServiceCall falls back on TimeoutInterval when its caller gives no time-out.
  EXPECT_EQ(UIInterval::TimeoutInterval, std::chrono::seconds(15));
  EXPECT_EQ(UIInterval::ResponseInterval, std::chrono::milliseconds(250));
  EXPECT_EQ(UIInterval::CountDownInterval, std::chrono::seconds(60));
}

}  // namespace
}  // namespace Orvanta::Define
