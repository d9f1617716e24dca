#include "server/auth/sms_service.h"

#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "server/auth/random.h"
#include "server/storage/file_util.h"
#include "server/time_util.h"

namespace Orvanta::Server {

OutboxSmsSink::OutboxSmsSink(std::filesystem::path outbox, const Clock& clock)
    : outbox_(std::move(outbox)), clock_(clock) {}

void OutboxSmsSink::Deliver(const std::string& phone, const std::string& code, int validMinutes) {
  std::lock_guard lock(mutex_);
  const std::string line = LocalDateTime(clock_.Now()).ToString() + " SMS to " + phone +
                           ": verification code " + code + " (valid " +
                           std::to_string(validMinutes) + " min)";
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  AppendLine(outbox_, line);
}

SmsService::SmsService(const Clock& clock, SmsSink& sink, SmsPolicy policy)
    : clock_(clock), sink_(sink), policy_(policy) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium initialisation failed");
  randombytes_buf(key_, sizeof key_);
}

int SmsService::ValidMinutes() const {
  return static_cast<int>(policy_.validity.count() / 60);
}

std::string SmsService::Keyed(std::string_view codeDigest) const {
  std::string lower(codeDigest);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  unsigned char out[32];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(lower.data()),
                     lower.size(), key_, sizeof key_);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

void SmsService::Prune(TimePoint now) {
  if (entries_.size() < 10000) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    while (!e.sends.empty() && now - e.sends.front() >= std::chrono::hours(1)) e.sends.pop_front();
    if (e.sends.empty() && (e.keyedDigest.empty() || e.expires <= now))
      it = entries_.erase(it);
    else
      ++it;
  }
}

SmsService::SendResult SmsService::Send(const std::string& phone) {
  std::string code;
  {
    std::lock_guard lock(mutex_);
    const TimePoint now = clock_.Now();
    Prune(now);
    Entry& e = entries_[phone];
    while (!e.sends.empty() && now - e.sends.front() >= std::chrono::hours(1)) e.sends.pop_front();
    if (!e.sends.empty() && now - e.sends.back() < policy_.minInterval) return SendResult::TooSoon;
    if (static_cast<int>(e.sends.size()) >= policy_.perHour) return SendResult::HourlyLimit;
    code = Random::SixDigits();
    e.keyedDigest = Keyed(Md5Hex(code));
    e.expires = now + policy_.validity;
    e.wrongTries = 0;
    e.sends.push_back(now);
  }
  sink_.Deliver(phone, code, ValidMinutes());
  sodium_memzero(code.data(), code.size());
  return SendResult::Sent;
}

SmsService::CheckResult SmsService::Check(const std::string& phone, std::string_view codeDigest,
                                          bool consume) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(phone);
  if (it == entries_.end()) return CheckResult::NoCode;
  Entry& e = it->second;
  if (e.keyedDigest.empty() || e.expires <= clock_.Now()) {
    e.keyedDigest.clear();
    return CheckResult::NoCode;
  }
  if (!SameSecret(Keyed(codeDigest), e.keyedDigest)) {
    if (++e.wrongTries >= policy_.maxWrongTries) e.keyedDigest.clear();
    return CheckResult::Wrong;
  }
  if (consume) e.keyedDigest.clear();
  return CheckResult::Ok;
}

}  // namespace Orvanta::Server
