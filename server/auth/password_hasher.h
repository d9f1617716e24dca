#pragma once
// Argon2id hashes of the password digests that clients send (the contract fixes an MD5
// digest on the wire; it is never stored as it is). The cost is a setting so that tests
// stay fast; a semaphore bounds how many hashes run at once, since each one takes
// `memLimit` bytes.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace Orvanta::Server {

struct PasswordCost {
  unsigned long long opsLimit;
  size_t memLimit;
  static PasswordCost Interactive();  // libsodium's interactive limits
  static PasswordCost Minimum();      // for tests only
};

class PasswordHasher {
 public:
  explicit PasswordHasher(PasswordCost cost, int concurrent = 4);

  // Encoded Argon2id string (algorithm, parameters, salt and hash).
  std::string Hash(std::string_view digest);
  bool Verify(const std::string& encoded, std::string_view digest);
  // Spends the same work as a Verify against nothing, so that an unknown account
  // answers as slowly as a wrong password.
  void Dummy(std::string_view digest);

 private:
  class Slot;
  PasswordCost cost_;
  std::string dummy_;
  std::mutex mutex_;
  std::condition_variable freed_;
  int free_;
};

}  // namespace Orvanta::Server
