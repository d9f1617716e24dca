/*
 * Gathers the hardware addresses of the network interfaces through a replaceable lister and leaves
 * the choice among them to ChooseMacAddress.
 */
#include "platform/qt/qt_device_identity.h"

#include <QNetworkInterface>

#include "platform/qt/qt_strings.h"

namespace Orvanta::Platform {

QtDeviceIdentity::QtDeviceIdentity() : lister_(&QtDeviceIdentity::SystemHardwareAddresses) {}

QtDeviceIdentity::QtDeviceIdentity(InterfaceLister lister) : lister_(std::move(lister)) {}

// Nothing is cached: the lister runs on each call, so the answer can follow a change of
// interfaces.
std::string QtDeviceIdentity::MacAddress() const {
  return ChooseMacAddress(lister_());
}

std::vector<std::string> QtDeviceIdentity::SystemHardwareAddresses() {
  std::vector<std::string> addresses;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    addresses.push_back(ToStdString(iface.hardwareAddress()));
  }
  return addresses;
}

}  // namespace Orvanta::Platform
