#pragma once
// Open connections per client address and in all: a client that opens more than its
// share is turned away at accept, before any handshake work.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace Orvanta::Server {

class ConnectionLimiter {
 public:
  ConnectionLimiter(size_t perAddress, size_t total);
  // False when the address or the whole service is at its limit.
  bool Acquire(const std::string& address);
  void Release(const std::string& address);
  size_t Open() const;

 private:
  size_t perAddress_, total_;
  mutable std::mutex mutex_;
  size_t open_ = 0;
  std::map<std::string, size_t> byAddress_;
};

}  // namespace Orvanta::Server
