#pragma once
// The protected store for secrets (the remembered password). It reports its failures
// and never falls back to plain storage.
#include <functional>
#include <string>

#include "core/rx/subscription.h"

namespace Orvanta::Platform {

enum class CredentialStatus { Ok, NotFound, Failed };

struct CredentialResult {
  CredentialStatus status = CredentialStatus::Failed;
  std::string value;  // the secret, for a successful Read
  std::string error;  // why it failed; never contains the secret
};

using CredentialCallback = std::function<void(CredentialResult)>;

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // Each runs asynchronously; the callback runs once, never inside the call, unless
  // the subscription is ended first. Ending it does not undo a write under way.
  virtual Rx::Subscription Read(std::string name, CredentialCallback done) = 0;
  virtual Rx::Subscription Write(std::string name, std::string secret, CredentialCallback done) = 0;
  // Removing an absent entry is no failure: Ok (some stores say NotFound).
  virtual Rx::Subscription Remove(std::string name, CredentialCallback done) = 0;
};

}  // namespace Orvanta::Platform
