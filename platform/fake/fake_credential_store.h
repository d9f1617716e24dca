#pragma once
// In-memory credential store; reports through the scheduler (zero delay). Told to
// fail, every operation reports Failed and changes nothing, as a store without a
// secret service does.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/rx/scheduler.h"
#include "platform/credential_store.h"

namespace Orvanta::Platform {

class FakeCredentialStore final : public CredentialStore {
 public:
  explicit FakeCredentialStore(Rx::Scheduler& scheduler) : scheduler_(scheduler) {}

  Rx::Subscription Read(std::string name, CredentialCallback done) override;
  Rx::Subscription Write(std::string name, std::string secret, CredentialCallback done) override;
  Rx::Subscription Remove(std::string name, CredentialCallback done) override;

  // nullopt: work normally.
  void SetFailure(std::optional<std::string> error) { failure_ = std::move(error); }
  const std::map<std::string, std::string>& Entries() const { return entries_; }

 private:
  Rx::Subscription Answer(CredentialCallback done, std::function<CredentialResult()> work);

  Rx::Scheduler& scheduler_;
  std::map<std::string, std::string> entries_;
  std::optional<std::string> failure_;
};

}  // namespace Orvanta::Platform
