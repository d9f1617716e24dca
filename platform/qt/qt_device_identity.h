#pragma once
// DeviceIdentity over QNetworkInterface, in the order the system lists the interfaces.
#include <functional>
#include <string>
#include <vector>

#include "platform/device_identity.h"

namespace Orvanta::Platform {

class QtDeviceIdentity final : public DeviceIdentity {
 public:
  // Hardware addresses of the interfaces in system order.
  using InterfaceLister = std::function<std::vector<std::string>()>;
  QtDeviceIdentity();  // QNetworkInterface::allInterfaces()
  explicit QtDeviceIdentity(InterfaceLister lister);

  std::string MacAddress() const override;

  static std::vector<std::string> SystemHardwareAddresses();

 private:
  InterfaceLister lister_;
};

}  // namespace Orvanta::Platform
