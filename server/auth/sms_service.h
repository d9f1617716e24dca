#pragma once
// Verification codes sent by text message: six random digits, valid for 10 minutes,
// good for one use, dead after 5 wrong tries; at most one message per 60 s and five per
// hour for a phone. Codes and send counts live in the database, so that a restart or
// another node of the service sees them, as digests keyed by a secret that the database
// does not hold (`sms-code.key` in the data directory); delivery goes to a pluggable sink
// and never into an answer.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/hex.h"
#include "server/clock.h"
#include "server/storage/storage.h"

namespace Orvanta::Server {

class SmsSink {
 public:
  virtual ~SmsSink() = default;
  virtual void Deliver(const std::string& phone, const std::string& code, int validMinutes) = 0;
};

// The demo's text-message gateway: the service console and `sms-outbox.log` in the data
// directory.
class OutboxSmsSink final : public SmsSink {
 public:
  OutboxSmsSink(std::filesystem::path outbox, const Clock& clock);
  void Deliver(const std::string& phone, const std::string& code, int validMinutes) override;

 private:
  std::filesystem::path outbox_;
  const Clock& clock_;
  std::mutex mutex_;
};

struct SmsPolicy {
  std::chrono::seconds validity{600};
  int maxWrongTries = 5;
  std::chrono::seconds minInterval{60};
  int perHour = 5;
};

class SmsService {
 public:
  enum class SendResult { Sent, TooSoon, HourlyLimit };
  enum class CheckResult { Ok, Wrong, NoCode };

  using Key = std::array<uint8_t, 32>;

  SmsService(Storage& storage, const Clock& clock, SmsSink& sink, SmsPolicy policy, const Key& key);

  // The key in `file`, made (random, mode 0600) when the file does not exist yet.
  static Key LoadOrCreateKey(const std::filesystem::path& file);

  // Makes a new code for the phone (replacing an older one) and hands it to the sink.
  SendResult Send(const std::string& phone);
  // Compares the MD5 text of a code (as the client sends it) with the live code. A
  // wrong try counts against the code; `consume` ends a right code.
  CheckResult Check(const std::string& phone, std::string_view codeDigest, bool consume);

  int ValidMinutes() const;

 private:
  std::vector<uint8_t> Keyed(std::string_view codeDigest) const;

  Storage& storage_;
  const Clock& clock_;
  SmsSink& sink_;
  SmsPolicy policy_;
  Key key_;
};

// MD5 of the UTF-8 bytes as 32 lowercase hex digits (the contract's digest form).
using Text::Md5Hex;

}  // namespace Orvanta::Server
