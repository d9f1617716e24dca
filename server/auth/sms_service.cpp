/*
 * Issues and checks verification codes for phones. Send applies the rate limits, stores a keyed
 * digest of the code and only then passes the plain code to the sink; Check compares the client's
 * digest with the stored one and updates or deletes the entry. Both sides go through Keyed, so
 * they match only under the same key.
 */
#include "server/auth/sms_service.h"

#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "server/auth/random.h"
#include "server/storage/file_util.h"
#include "server/time_util.h"

namespace Orvanta::Server {

OutboxSmsSink::OutboxSmsSink(std::filesystem::path outbox, const Clock& clock)
    : outbox_(std::move(outbox)), clock_(clock) {}

void OutboxSmsSink::Deliver(const std::string& phone, const std::string& code, int validMinutes) {
  // Held over both outputs, so the console and the outbox show messages in the same order.
  std::lock_guard lock(mutex_);
  const std::string line = LocalDateTime(clock_.Now()).ToString() + " SMS to " + phone +
                           ": verification code " + code + " (valid " +
                           std::to_string(validMinutes) + " min)";
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  AppendLine(outbox_, line);
}

namespace {
constexpr const char* kSends = "sms-send";  // the attempts scope of sent texts
constexpr std::chrono::hours kHour{1};
}  // namespace

SmsService::SmsService(Storage& storage, const Clock& clock, SmsSink& sink, SmsPolicy policy,
                       const Key& key)
    : storage_(storage), clock_(clock), sink_(sink), policy_(policy), key_(key) {}

SmsService::Key SmsService::LoadOrCreateKey(const std::filesystem::path& file) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium initialisation failed");
  Key key{};
  if (!std::filesystem::exists(file)) {
    randombytes_buf(key.data(), key.size());
    WriteFileAtomically(
        file, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), 0600);
    return key;
  }
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(key.data()), static_cast<std::streamsize>(key.size()));
  // A short file is refused instead of being used with the rest of the key left at zero.
  if (in.gcount() != static_cast<std::streamsize>(key.size()))
    throw std::runtime_error("the SMS code key file is damaged");
  return key;
}

int SmsService::ValidMinutes() const {
  // Rounds down to whole minutes: 600 s gives 10, 90 s gives 1.
  return static_cast<int>(policy_.validity.count() / 60);
}

std::vector<uint8_t> SmsService::Keyed(std::string_view codeDigest) const {
  std::string lower(codeDigest);
  // Lets a client send its hex digest in either case; the digest is hashed as text, so case would
  // otherwise matter.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<uint8_t> out(32);
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(lower.data()),
                     lower.size(), key_.data(), key_.size());
  return out;
}

SmsService::SendResult SmsService::Send(const std::string& phone) {
  const TimePoint now = clock_.Now();
  std::string code;
  const SendResult result = storage_.Write([&](StorageSession& s) {
    // Both limits are tested before a code is made, so a refused request leaves the earlier code
    // as it was.
    if (s.CountAttempts(kSends, phone, UnixMicros(now - policy_.minInterval)) > 0)
      return SendResult::TooSoon;
    if (s.CountAttempts(kSends, phone, UnixMicros(now - kHour)) >= policy_.perHour)
      return SendResult::HourlyLimit;
    code = Random::SixDigits();
    s.PutSmsCode(phone, {Keyed(Md5Hex(code)), UnixMicros(now + policy_.validity), 0});
    s.RecordAttempt(kSends, phone, UnixMicros(now), UnixMicros(now - kHour), policy_.perHour);
    return SendResult::Sent;
  });
  if (result != SendResult::Sent) return result;
  // Delivery waits until Write has returned, so a failure inside it sends no text for a code that
  // was not stored.
  sink_.Deliver(phone, code, ValidMinutes());
  sodium_memzero(code.data(), code.size());
  return SendResult::Sent;
}

SmsService::CheckResult SmsService::Check(const std::string& phone, std::string_view codeDigest,
                                          bool consume) {
  const int64_t now = UnixMicros(clock_.Now());
  const std::vector<uint8_t> offered = Keyed(codeDigest);
  return storage_.Write([&](StorageSession& s) {
    std::optional<SmsCode> live = s.SmsCodeOf(phone);
    if (!live) return CheckResult::NoCode;
    // A code is already dead at the very instant of expiresAt.
    if (live->expiresAt <= now) {
      s.DeleteSmsCode(phone);
      return CheckResult::NoCode;
    }
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
    // buffers.
    if (live->keyedDigest.size() != offered.size() ||
        sodium_memcmp(live->keyedDigest.data(), offered.data(), offered.size()) != 0) {
      // With a limit of 5, wrong tries one to four are stored and the fifth deletes the code. The
      // entry is put back with its old expiresAt, so trying does not prolong it.
      if (++live->wrongTries >= policy_.maxWrongTries)
        s.DeleteSmsCode(phone);
      else
        s.PutSmsCode(phone, *live);
      return CheckResult::Wrong;
    }
    // Without `consume` the code stays live, so a later call can check it again and use it up.
    if (consume) s.DeleteSmsCode(phone);
    return CheckResult::Ok;
  });
}

}  // namespace Orvanta::Server
