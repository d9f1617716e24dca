#pragma once
// CredentialStore on QtKeychain (the system secret service). Without a reachable
// secret service every operation reports Failed; the keychain's plain-text fallback
// stays off.
#include <string>

#include "platform/credential_store.h"

namespace Orvanta::Platform {

class QtCredentialStore final : public CredentialStore {
 public:
  // `service` groups the entries in the keychain (the application's name).
  explicit QtCredentialStore(std::string service);
  ~QtCredentialStore() override;

  Rx::Subscription Read(std::string name, CredentialCallback done) override;
  Rx::Subscription Write(std::string name, std::string secret, CredentialCallback done) override;
  Rx::Subscription Remove(std::string name, CredentialCallback done) override;

 private:
  std::string service_;
};

}  // namespace Orvanta::Platform
