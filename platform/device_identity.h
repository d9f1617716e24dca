#pragma once
#include <string>
#include <vector>

namespace Orvanta::Platform {

class DeviceIdentity {
 public:
  virtual ~DeviceIdentity() = default;
  // The device identifier sent as "ClientId": the first non-empty hardware address of
  // the network interfaces in system order, as upper-case hex digits without
  // separators; empty when there is none.
  virtual std::string MacAddress() const = 0;
};

// The choice rule over hardware addresses in system order, in any common text form
// ("aa:bb:..", "AA-BB-..", "aabb.."). An all-zero address (the loopback interface's)
// counts as empty.
std::string ChooseMacAddress(const std::vector<std::string>& hardwareAddresses);

}  // namespace Orvanta::Platform
