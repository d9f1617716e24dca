/*
 * Send records a request, then either schedules a scripted answer or parks the call in pending_
 * for CompletePending. Completion and cancellation share one Call, whose done flag lets the first
 * ending win. The handlers are moved out and cleared before complete runs, so the callback can
 * call back into the client.
 */
#include "platform/fake/fake_http_client.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Orvanta::Platform {

// Shared by the returned subscription and, when no script matched, by pending_. The timer's action
// holds it weakly, because the call owns the timer and a strong reference could form a cycle.
struct FakeHttpClient::Call {
  HttpRequest request;
  HttpHandlers handlers;
  bool done = false;
  Rx::Subscription timer;
};

FakeHttpClient::FakeHttpClient(Rx::Scheduler& scheduler) : scheduler_(scheduler) {}

FakeHttpClient::~FakeHttpClient() {
  // Marks parked calls as finished, so a subscription ended after the client is gone returns
  // early.
  for (const auto& call : pending_) call->done = true;
}

Rx::Subscription FakeHttpClient::Send(HttpRequest request, HttpHandlers handlers) {
  requests_.push_back(request);
  auto call = std::make_shared<Call>(Call{std::move(request), std::move(handlers), false, {}});

  auto script = std::find_if(scripts_.begin(), scripts_.end(),
                             [&](const ScriptEntry& s) { return s.match(call->request); });
  if (script != scripts_.end()) {
    // Copied out first, because the erase below may destroy the script entry.
    HttpResult result = script->result;
    const Rx::Duration delay = script->delay;
    // With times 2, the first match leaves 1 and the second reaches 0 and drops the script; a
    // negative count is never lowered.
    if (script->remaining > 0 && --script->remaining == 0) scripts_.erase(script);
    std::weak_ptr<Call> weak = call;
    call->timer = scheduler_.Schedule(delay, [weak, result = std::move(result)]() mutable {
      auto c = weak.lock();
      if (!c || c->done) return;
      c->done = true;
      auto complete = std::move(c->handlers.complete);
      c->handlers = {};
      if (complete) complete(std::move(result));
    });
  } else {
    pending_.push_back(call);
  }

  // A subscription may outlive the client, so it watches alive_ weakly and touches cancelled_ and
  // pending_ only while that token exists.
  std::weak_ptr<int> alive = alive_;
  return Rx::Subscription([this, alive, call] {
    if (call->done) return;
    call->done = true;
    call->timer.Unsubscribe();
    call->handlers = {};
    if (alive.expired()) return;
    ++cancelled_;
    // Removes a parked call; a scripted one was never in the list, so nothing is erased.
    std::erase(pending_, call);
  });
}

void FakeHttpClient::Script(Matcher match, HttpResult result, Rx::Duration delay, int times) {
  scripts_.push_back(ScriptEntry{std::move(match), std::move(result), delay, times});
}

void FakeHttpClient::Script(HttpMethod method, std::string url, HttpResult result,
                            Rx::Duration delay, int times) {
  Script([method, url = std::move(url)](
             const HttpRequest& r) { return r.method == method && r.url == url; },
         std::move(result), delay, times);
}

void FakeHttpClient::ClearScripts() {
  scripts_.clear();
}

HttpResult FakeHttpClient::Response(int status, std::string body, HttpHeaders headers) {
  HttpResult result;
  result.response.status = status;
  result.response.headers = std::move(headers);
  result.response.body = std::move(body);
  return result;
}

HttpResult FakeHttpClient::Failure(HttpErrorKind kind, std::string message) {
  HttpResult result;
  result.error = HttpError{kind, std::move(message)};
  return result;
}

std::vector<HttpRequest> FakeHttpClient::PendingRequests() const {
  std::vector<HttpRequest> out;
  out.reserve(pending_.size());
  for (const auto& call : pending_) out.push_back(call->request);
  return out;
}

void FakeHttpClient::CompletePending(size_t index, HttpResult result) {
  if (index >= pending_.size()) throw std::out_of_range("FakeHttpClient: no such pending request");
  auto call = pending_[index];
  // Later requests move down one place: after index 0 is completed, the former index 1 is the new
  // 0.
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  call->done = true;
  auto complete = std::move(call->handlers.complete);
  call->handlers = {};
  if (complete) complete(std::move(result));
}

void FakeHttpClient::ReportProgress(size_t index, int64_t done, int64_t total, bool download) {
  if (index >= pending_.size()) throw std::out_of_range("FakeHttpClient: no such pending request");
  auto call = pending_[index];
  // A copy: the handler may end the request and with it the stored handlers.
  const HttpProgress progress = download ? call->handlers.download : call->handlers.upload;
  if (progress) progress(done, total);
}

}  // namespace Orvanta::Platform
