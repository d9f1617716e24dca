#pragma once
// Scripted HTTP client for tests. Every request is recorded. A request that matches a
// script is answered through the scheduler after the script's delay; any other request
// stays pending until the test completes it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/rx/scheduler.h"
#include "platform/http_client.h"

namespace Orvanta::Platform {

class FakeHttpClient final : public HttpClient {
 public:
  using Matcher = std::function<bool(const HttpRequest&)>;

  explicit FakeHttpClient(Rx::Scheduler& scheduler);
  ~FakeHttpClient() override;

  Rx::Subscription Send(HttpRequest request, HttpHandlers handlers) override;

  // Answers matching requests with `result` after `delay`; `times` < 0 means always.
  // Earlier scripts win.
  void Script(Matcher match, HttpResult result, Rx::Duration delay = {}, int times = -1);
  // Matches method and exact URL.
  void Script(HttpMethod method, std::string url, HttpResult result, Rx::Duration delay = {},
              int times = -1);
  void ClearScripts();

  static HttpResult Response(int status, std::string body, HttpHeaders headers = {});
  static HttpResult Failure(HttpErrorKind kind, std::string message);

  // Every request sent, in order.
  const std::vector<HttpRequest>& Requests() const { return requests_; }
  // How many requests the caller cancelled before they completed.
  int CancelledCount() const { return cancelled_; }

  // Requests waiting for CompletePending, oldest first.
  std::vector<HttpRequest> PendingRequests() const;
  // Delivers `result` to the pending request at `index` (now, from this call).
  void CompletePending(size_t index, HttpResult result);
  void ReportProgress(size_t index, int64_t done, int64_t total, bool download = true);

 private:
  struct Call;
  struct ScriptEntry {
    Matcher match;
    HttpResult result;
    Rx::Duration delay{};
    int remaining = -1;
  };

  Rx::Scheduler& scheduler_;
  std::vector<ScriptEntry> scripts_;
  std::vector<HttpRequest> requests_;
  std::vector<std::shared_ptr<Call>> pending_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  int cancelled_ = 0;
};

}  // namespace Orvanta::Platform
