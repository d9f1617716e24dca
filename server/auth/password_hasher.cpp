/*
 * Hashes and checks password digests with libsodium's Argon2id. Hash and Verify both hold a Slot
 * while they work, so further callers wait until one is released.
 */
#include "server/auth/password_hasher.h"

#include <sodium.h>

#include <stdexcept>

namespace Orvanta::Server {

PasswordCost PasswordCost::Interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::Minimum() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

// Takes a permit on construction and returns it on destruction, so a hash that throws also gives
// its permit back.
class PasswordHasher::Slot {
 public:
  explicit Slot(PasswordHasher& owner) : owner_(owner) {
    std::unique_lock lock(owner_.mutex_);
    owner_.freed_.wait(lock, [&] { return owner_.free_ > 0; });
    --owner_.free_;
  }
  ~Slot() {
    {
      std::lock_guard lock(owner_.mutex_);
      ++owner_.free_;
    }
    owner_.freed_.notify_one();
  }

 private:
  PasswordHasher& owner_;
};

// A count of zero or less becomes one; with no permits the Hash call below would wait forever.
PasswordHasher::PasswordHasher(PasswordCost cost, int concurrent)
    : cost_(cost), free_(concurrent > 0 ? concurrent : 1) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium initialisation failed");
  // Made with the same cost as real hashes, which is what gives Dummy the same work as a Verify.
  dummy_ = Hash("00000000000000000000000000000000");
}

std::string PasswordHasher::Hash(std::string_view digest) {
  Slot slot(*this);
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, digest.data(), digest.size(), cost_.opsLimit, cost_.memLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing failed (out of memory)");
  return std::string(out);
}

bool PasswordHasher::Verify(const std::string& encoded, std::string_view digest) {
  Slot slot(*this);
  return crypto_pwhash_str_verify(encoded.c_str(), digest.data(), digest.size()) == 0;
}

void PasswordHasher::Dummy(std::string_view digest) {
  (void)Verify(dummy_, digest);
}

}  // namespace Orvanta::Server
