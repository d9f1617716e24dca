// The request layer and the service call convention over the fake HTTP client, on
// virtual time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/rx/virtual_scheduler.h"
#include "net/my_exception.h"
#include "net/observable_web_request.h"
#include "net/records/model_info.h"
#include "net/service_call.h"
#include "net/test/received.h"
#include "platform/fake/fake_http_client.h"

namespace Orvanta {
namespace {

using namespace std::chrono_literals;
using Common::HeaderMap;
using Common::MyException;
using Common::ObservableWebRequest;
using Common::WebRequestErrorException;
using Define::ObservableResponse;
using Platform::FakeHttpClient;
using Platform::FindHeader;
using Platform::HttpErrorKind;
using Platform::HttpMethod;
using Platform::HttpResult;

constexpr const char* kUrl = "https://studies.test/api/Department";

using Testing::Received;

// Default headers are static and outlive a test. Each pass asks for the first entry again, because
// removing a pair invalidates an iterator to it.
void ClearDefaultHeaders() {
  while (!ObservableWebRequest::Headers().empty()) {
    ObservableWebRequest::RemovePair(ObservableWebRequest::Headers().begin()->first);
  }
}

// Installs a fresh fake client for each test. ObservableWebRequest holds a plain pointer to it, so
// TearDown detaches it before the fixture's members are destroyed. The scheduler is declared
// before the client, which is built on it and must be destroyed first.
class WebRequestFakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDefaultHeaders();
    ObservableWebRequest::SetHttpClient(&http_);
  }
  void TearDown() override {
    ObservableWebRequest::SetHttpClient(nullptr);
    ClearDefaultHeaders();
  }

  static HttpResult Answer(int status, std::string body, std::string reason = {}) {
    HttpResult result =
        FakeHttpClient::Response(status, std::move(body), {{"Content-Type", "application/json"}});
    result.response.reason = std::move(reason);
    return result;
  }

  Rx::VirtualScheduler scheduler_;
  FakeHttpClient http_{scheduler_};
};

TEST_F(WebRequestFakeTest, HeadersLayerOwnThenPerCallThenDefaultsAndAreReadAtSubscription) {
  ObservableWebRequest::AddPair({"Authorization", "Bearer first"});
  ObservableWebRequest::AddPair({"authorization", "Bearer second"});
  // Header names ignore case, so the second AddPair replaced the first instead of adding an entry.
  ASSERT_EQ(ObservableWebRequest::Headers().size(), 1u);
  EXPECT_EQ(ObservableWebRequest::Headers().begin()->second, "Bearer second");

  const auto post = ObservableWebRequest::PostJson(
      kUrl, "{}",
      HeaderMap{{"content-type", "text/plain"}, {"AUTHORIZATION", "mine"}, {"X-Trace", "1"}});
  ObservableWebRequest::AddPair(
      {"Authorization", "Bearer third"});  // after building, before subscribing
  Received<std::string> sent;
  sent.Watch(post);
  ASSERT_EQ(http_.Requests().size(), 1u);
  const auto& headers = http_.Requests()[0].headers;
  // Three headers remain from all layers: the per-call content type beats the request's own, the
  // default Authorization beats the per-call "mine", and X-Trace has no rival. "Bearer third" was
  // set after the stream was built, which shows that defaults are read at subscription.
  EXPECT_EQ(headers.size(), 3u);
  EXPECT_EQ(*FindHeader(headers, "Content-Type"), "text/plain");
  EXPECT_EQ(*FindHeader(headers, "Authorization"), "Bearer third");
  EXPECT_EQ(*FindHeader(headers, "X-Trace"), "1");

  // A running request keeps what it was sent with; the next one has no token.
  ObservableWebRequest::RemovePair("Authorization");
  // Removing a name that is already gone must do no harm.
  ObservableWebRequest::RemovePair("Authorization");
  EXPECT_EQ(*FindHeader(http_.PendingRequests().at(0).headers, "Authorization"), "Bearer third");
  Received<std::string> next;
  next.Watch(ObservableWebRequest::Get(kUrl));
  EXPECT_EQ(FindHeader(http_.Requests().at(1).headers, "Authorization"), nullptr);
}

TEST_F(WebRequestFakeTest, FailuresEndTheStreamWithTheRequestError) {
  // `raw` is the text without the response body, `what` the full text with it. They differ for the
  // 404, which has a body, and match for the others. Status 0 marks failures without an HTTP
  // response.
  struct Case {
    HttpResult result;
    const char* raw;
    const char* what;
    int status;
  };
  const Case cases[] = {
      {Answer(404, R"({"code":404,"message":"不存在"})", "Not Found"), "HTTP 404 Not Found",
       R"(HTTP 404 Not Found {"code":404,"message":"不存在"})", 404},
      {Answer(500, "", ""), "HTTP 500", "HTTP 500", 500},
      {FakeHttpClient::Failure(HttpErrorKind::Transport, "Connection refused"),
       "Connection refused", "Connection refused", 0},
      {FakeHttpClient::Failure(HttpErrorKind::Tls, "certificate verify failed"),
       "certificate verify failed", "certificate verify failed", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    // Drops the previous case's script, since all cases answer the same method and address.
    http_.ClearScripts();
    http_.Script(HttpMethod::Get, kUrl, c.result);
    Received<std::string> r;
    r.Watch(ObservableWebRequest::Get(kUrl));
    // Moves no time, but lets the scheduler deliver the answer that is already due.
    scheduler_.AdvanceBy(0s);
    ASSERT_TRUE(r.error);
    EXPECT_TRUE(r.values.empty());
    const auto e = r.ErrorAs<WebRequestErrorException>();
    EXPECT_EQ(e.RawErrorMessage(), c.raw);
    EXPECT_STREQ(e.what(), c.what);
    EXPECT_EQ(e.StatusCode(), c.status);
    EXPECT_EQ(e.HasResponse(), c.status != 0);
    EXPECT_EQ(e.Text(), c.result.response.body);
    EXPECT_EQ(e.Request().url, kUrl);
    if (c.status != 0) {
      // Found although the answer spelled it "Content-Type", because the header map ignores case.
      EXPECT_EQ(e.ResponseHeaders().at("content-type"), "application/json");
    }

    // The converted exception takes the raw message, so the response body stays out of a text that
    // may be shown.
    const MyException mine(e);
    EXPECT_EQ(mine.ErrorMsg(), c.raw);
    EXPECT_EQ(mine.Code(), c.status);
  }
  const MyException plain("身高不能为空");
  EXPECT_EQ(plain.ErrorMsg(), "身高不能为空");
  EXPECT_EQ(plain.Code(), 0);
}

TEST_F(WebRequestFakeTest, UnsubscribingCancelsTheRequestAndDeliversNothing) {
  Received<Common::Bytes> r;
  r.Watch(ObservableWebRequest::GetAndGetBytes(kUrl));
  ASSERT_EQ(http_.PendingRequests().size(), 1u);
  r.subscription.Unsubscribe();
  EXPECT_EQ(http_.CancelledCount(), 1);
  EXPECT_TRUE(http_.PendingRequests().empty());
  // No answer is scripted, so the request was still pending when it was cancelled. Running the
  // clock on shows that no value, error or completion arrives later.
  scheduler_.AdvanceBy(60s);
  EXPECT_TRUE(r.Nothing());
}

TEST_F(WebRequestFakeTest, ProgressIsReportedAndAThrowingReceiverEndsTheStream) {
  std::vector<float> seen;
  Received<std::string> ok;
  ok.Watch(ObservableWebRequest::PostJson(kUrl, "{}", {}, [&](float p) { seen.push_back(p); }));
  // One of four bytes uploaded gives 0.25; the closing 1.0 is reported when the request completes.
  http_.ReportProgress(0, 1, 4, /*download=*/false);
  http_.CompletePending(0, Answer(200, "done"));
  EXPECT_THAT(seen, ::testing::ElementsAre(0.25f, 1.0f));
  EXPECT_THAT(ok.values, ::testing::ElementsAre("done"));

  Received<std::string> failing;
  failing.Watch(ObservableWebRequest::Post(kUrl, {{"a", "b"}}, {},
                                           [](float) { throw std::runtime_error("receiver"); }));
  // Index 0 is now the second request, as the first has completed and is no longer pending. The
  // receiver's exception has to reach the subscriber as the stream's error, not escape from this
  // call.
  http_.ReportProgress(0, 1, 2, /*download=*/false);
  ASSERT_TRUE(failing.error);
  EXPECT_STREQ(failing.ErrorAs<std::runtime_error>().what(), "receiver");
  // Counts the failing request alone: the first one completed, so ending it cancelled nothing.
  EXPECT_EQ(http_.CancelledCount(), 1);
  EXPECT_EQ(*FindHeader(http_.Requests().back().headers, "Content-Type"),
            "application/x-www-form-urlencoded");
  EXPECT_EQ(http_.Requests().back().body, "a=b");
}

TEST_F(WebRequestFakeTest, WithoutAClientTheStreamFailsAndTheCallGetsTheDefaultEnvelope) {
  ObservableWebRequest::SetHttpClient(nullptr);
  Received<std::string> r;
  r.Watch(ObservableWebRequest::Get(kUrl));
  // The missing client is reported through the stream; subscribing itself does not throw.
  EXPECT_THROW(std::rethrow_exception(r.error), std::logic_error);

  Received<ObservableResponse<std::string>> call;
  call.Watch(Define::ServiceGet<std::string>(kUrl, scheduler_));
  // The service call turns the same failure into an ordinary value followed by completion, so its
  // callers need no error handler. No time has to pass for that.
  EXPECT_THAT(call.values, ::testing::ElementsAre(ObservableResponse<std::string>::Default()));
  EXPECT_TRUE(call.completed);
}

TEST_F(WebRequestFakeTest, ACallWithoutAnAnswerIn15SecondsGetsTheDefaultEnvelope) {
  Received<ObservableResponse<std::vector<DOs::DepartmentInfo>>> call;
  call.Watch(Define::ServiceGet<std::vector<DOs::DepartmentInfo>>(kUrl, scheduler_));
  // One millisecond before the limit nothing has been delivered and the request is still running.
  // The next step reaches exactly 15 seconds, where the time-out fires.
  scheduler_.AdvanceBy(15s - 1ms);
  EXPECT_TRUE(call.Nothing());
  EXPECT_EQ(http_.CancelledCount(), 0);
  scheduler_.AdvanceBy(1ms);
  ASSERT_EQ(call.values.size(), 1u);
  EXPECT_EQ(call.values[0].code, 500);
  EXPECT_EQ(call.values[0].message, "当前网络不通畅,请检查你的网络");
  EXPECT_FALSE(call.values[0].data.has_value());
  EXPECT_TRUE(call.completed);
  EXPECT_EQ(http_.CancelledCount(), 1);  // the late request is dropped

  // An answer just in time counts, and nothing follows it.
  http_.Script(HttpMethod::Get, kUrl, Answer(200, R"({"code":200,"message":"ok"})"), 15s - 1ms);
  Received<ObservableResponse<Json::Value>> inTime;
  inTime.Watch(Define::ServiceGet<Json::Value>(kUrl, scheduler_));
  // Runs past both the answer at 14.999 s and the time-out at 15 s. A single value shows that the
  // time-out adds no second envelope.
  scheduler_.AdvanceBy(60s);
  ASSERT_EQ(inTime.values.size(), 1u);
  EXPECT_EQ(inTime.values[0].code, 200);
  EXPECT_TRUE(inTime.completed);
}

TEST_F(WebRequestFakeTest, EnvelopeDecodingAndFailureReplacement) {
  using Departments = std::vector<DOs::DepartmentInfo>;
  // `code` is the envelope's code, not the HTTP status. An error code inside an HTTP 200 passes
  // through with its message, while an HTTP error, a broken body or a payload of the wrong shape
  // is replaced by the default envelope with code 500.
  struct Case {
    const char* name;
    HttpResult result;
    int code;
    const char* message;
    bool hasData;
  };
  // The same body is sent under HTTP 200 and HTTP 401, so the differing results come from the
  // status alone.
  const char* k401 = R"({"code":401,"message":"登录已失效"})";
  const Case cases[] = {
      {"HTTP 200 carrying code 401", Answer(200, k401), 401, "登录已失效", false},
      {"HTTP 401", Answer(401, k401, "Unauthorized"), 500, "当前网络不通畅,请检查你的网络", false},
      {"success with case-insensitive members",
       Answer(200,
              R"({"Code":200,"MESSAGE":"成功","data":[{"ID":"1","Name":"肝胆外科","TYPE":"2"}]})"),
       200, "成功", true},
      {"no code", Answer(200, R"({"message":"x"})"), 0, "x", false},
      {"not JSON", Answer(200, "<html>"), 500, "当前网络不通畅,请检查你的网络", false},
      {"payload of the wrong shape", Answer(200, R"({"code":200,"data":{"id":1}})"), 500,
       "当前网络不通畅,请检查你的网络", false},
      {"transport failure", FakeHttpClient::Failure(HttpErrorKind::Transport, "reset"), 500,
       "当前网络不通畅,请检查你的网络", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http_.ClearScripts();
    http_.Script(HttpMethod::Get, kUrl, c.result);
    Received<ObservableResponse<Departments>> call;
    call.Watch(Define::ServiceGet<Departments>(kUrl, scheduler_));
    scheduler_.AdvanceBy(0s);
    ASSERT_EQ(call.values.size(), 1u);
    // Even the transport failure must end in a value and completion, not in an error.
    EXPECT_FALSE(call.error);
    EXPECT_TRUE(call.completed);
    EXPECT_EQ(call.values[0].code, c.code);
    EXPECT_EQ(call.values[0].message, c.message);
    EXPECT_EQ(call.values[0].data.has_value(), c.hasData);
  }
  http_.ClearScripts();
  // Replays the success case to look at its decoded fields. It is picked by position, so a case
  // inserted before it would shift the index.
  http_.Script(HttpMethod::Get, kUrl, cases[2].result);
  Received<ObservableResponse<Departments>> call;
  call.Watch(Define::ServiceGet<Departments>(kUrl, scheduler_));
  scheduler_.AdvanceBy(0s);
  const auto& departments = call.values.at(0).data.value();
  ASSERT_EQ(departments.size(), 1u);
  EXPECT_EQ(departments[0].id, "1");
  EXPECT_EQ(departments[0].name, "肝胆外科");
  EXPECT_EQ(departments[0].type, "2");
}

}  // namespace
}  // namespace Orvanta
