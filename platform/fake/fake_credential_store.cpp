#include "platform/fake/fake_credential_store.h"

#include <utility>

namespace Orvanta::Platform {

// The store acts at once and reports later: ending the subscription drops only the
// report, as with a real store whose job is already under way.
Rx::Subscription FakeCredentialStore::Answer(CredentialCallback done,
                                             std::function<CredentialResult()> work) {
  CredentialResult result =
      failure_ ? CredentialResult{CredentialStatus::Failed, {}, *failure_} : work();
  return scheduler_.Schedule({}, [done = std::move(done), result = std::move(result)]() mutable {
    if (done) done(std::move(result));
  });
}

Rx::Subscription FakeCredentialStore::Read(std::string name, CredentialCallback done) {
  return Answer(std::move(done), [this, &name] {
    auto it = entries_.find(name);
    if (it == entries_.end()) return CredentialResult{CredentialStatus::NotFound, {}, {}};
    return CredentialResult{CredentialStatus::Ok, it->second, {}};
  });
}

Rx::Subscription FakeCredentialStore::Write(std::string name, std::string secret,
                                            CredentialCallback done) {
  return Answer(std::move(done), [this, &name, &secret] {
    entries_[name] = std::move(secret);
    return CredentialResult{CredentialStatus::Ok, {}, {}};
  });
}

Rx::Subscription FakeCredentialStore::Remove(std::string name, CredentialCallback done) {
  // As the secret service does, removing an absent entry succeeds.
  return Answer(std::move(done), [this, &name] {
    entries_.erase(name);
    return CredentialResult{CredentialStatus::Ok, {}, {}};
  });
}

}  // namespace Orvanta::Platform
