#pragma once
#include <string>
#include <vector>

#include "platform/device_identity.h"

namespace Orvanta::Platform {

// Applies the real choice rule to interface addresses set by the test.
class FakeDeviceIdentity final : public DeviceIdentity {
 public:
  FakeDeviceIdentity() = default;
  explicit FakeDeviceIdentity(std::vector<std::string> hardwareAddresses)
      : addresses_(std::move(hardwareAddresses)) {}
  std::string MacAddress() const override { return ChooseMacAddress(addresses_); }
  void SetHardwareAddresses(std::vector<std::string> addresses) {
    addresses_ = std::move(addresses);
  }

 private:
  std::vector<std::string> addresses_{"02:00:00:00:00:01"};
};

}  // namespace Orvanta::Platform
