// The doubles keep the contracts the pages rely on: answers come later, never inside
// the call, and an ended subscription hears nothing.
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/rx/virtual_scheduler.h"

namespace Orvanta::Platform {
namespace {

using namespace std::chrono_literals;

TEST(FakeHttpClient, ScriptedAnswerArrivesThroughTheSchedulerAfterItsDelay) {
  Rx::VirtualScheduler scheduler;
  FakeHttpClient http(scheduler);
  http.Script(HttpMethod::Get, "https://svc/a", FakeHttpClient::Response(200, "ok"), 100ms, 1);

  int calls = 0;
  HttpResult got;
  auto sub = http.Send({HttpMethod::Get, "https://svc/a", {{"Authorization", "Bearer t"}}, {}},
                       {.complete = [&](HttpResult r) {
                         ++calls;
                         got = std::move(r);
                       }});
  EXPECT_EQ(calls, 0);
  // Due at exactly 100 ms: nothing after 99, the answer with the next 1.
  scheduler.AdvanceBy(99ms);
  EXPECT_EQ(calls, 0);
  scheduler.AdvanceBy(1ms);
  ASSERT_EQ(calls, 1);
  EXPECT_TRUE(got.Ok());
  EXPECT_EQ(got.response.status, 200);
  EXPECT_EQ(got.response.body, "ok");
  ASSERT_EQ(http.Requests().size(), 1u);
  // Sent as "Authorization", looked up in lower case: the lookup ignores case.
  EXPECT_EQ(*FindHeader(http.Requests()[0].headers, "authorization"), "Bearer t");

  // The script was for one request only: the next one waits.
  http.Send({HttpMethod::Get, "https://svc/a", {}, {}}, {.complete = [&](HttpResult) { ++calls; }});
  // Dropping the returned subscription does not cancel, so this request is still pending 1 s
  // later.
  scheduler.AdvanceBy(1s);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(http.PendingRequests().size(), 1u);
  // CompletePending calls back at once; no time has to pass for calls to reach 2.
  http.CompletePending(0, FakeHttpClient::Failure(HttpErrorKind::Transport, "down"));
  EXPECT_EQ(calls, 2);
}

TEST(FakeHttpClient, CancelledRequestsHearNothing) {
  Rx::VirtualScheduler scheduler;
  FakeHttpClient http(scheduler);
  // Only the first URL matches the script, so the test cancels one request with an answer on its
  // way and one that waits without any.
  http.Script([](const HttpRequest& r) { return r.url.ends_with("/scripted"); },
              FakeHttpClient::Response(200, "x"), 10ms);
  int calls = 0;
  auto scripted = http.Send({HttpMethod::Get, "https://svc/scripted", {}, {}},
                            {.complete = [&](HttpResult) { ++calls; }});
  auto pending = http.Send(
      {HttpMethod::Post, "https://svc/pending", {}, "body"},
      {.complete = [&](HttpResult) { ++calls; }, .download = [&](int64_t, int64_t) { ++calls; }});
  scripted.Unsubscribe();
  pending.Unsubscribe();
  // Well past the 10 ms of the script, so an answer that survived the cancel would be counted.
  scheduler.AdvanceBy(1s);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(http.PendingRequests().empty());
  EXPECT_EQ(http.CancelledCount(), 2);
  // Cancelling also took the scheduled answer out of the queue.
  EXPECT_EQ(scheduler.PendingCount(), 0u);
}

TEST(FakeCredentialStore, ReportsLaterAndFailsWithoutStoringWhenToldTo) {
  Rx::VirtualScheduler scheduler;
  FakePlatform fake(scheduler);
  const Platform& platform = fake.Get();
  ASSERT_TRUE(platform.IsComplete());

  std::vector<CredentialStatus> seen;
  auto record = [&](CredentialResult r) { seen.push_back(r.status); };
  platform.credentials->Write("LoginCodeKey", "secret", record);
  EXPECT_TRUE(seen.empty());
  // A step of 0 ms runs what is already due, so the answer needs a scheduler turn but no time.
  scheduler.AdvanceBy(0ms);
  EXPECT_EQ(seen, std::vector{CredentialStatus::Ok});

  // The failure holds for each request until it is cleared with nullopt: the read fails too,
  // although its key was stored above.
  fake.credentials.SetFailure("no secret service");
  platform.credentials->Write("Other", "secret2", record);
  platform.credentials->Read("LoginCodeKey", record);
  scheduler.AdvanceBy(0ms);
  EXPECT_EQ(seen, (std::vector{CredentialStatus::Ok, CredentialStatus::Failed,
                               CredentialStatus::Failed}));
  EXPECT_FALSE(fake.credentials.Entries().contains("Other"));

  fake.credentials.SetFailure(std::nullopt);
  std::string value;
  // The three requests are queued together and answered in order, so the first read still gets
  // "secret" and the one after Remove finds nothing.
  platform.credentials->Read("LoginCodeKey", [&](CredentialResult r) { value = r.value; });
  platform.credentials->Remove("LoginCodeKey", record);
  platform.credentials->Read("LoginCodeKey", record);
  scheduler.AdvanceBy(0ms);
  EXPECT_EQ(value, "secret");
  EXPECT_EQ(seen.back(), CredentialStatus::NotFound);
}

}  // namespace
}  // namespace Orvanta::Platform
