#include "platform/device_identity.h"

#include <gtest/gtest.h>

namespace Orvanta::Platform {
namespace {

TEST(ChooseMacAddress, FirstNonEmptyAddressInSystemOrder) {
  const struct {
    std::vector<std::string> addresses;
    std::string expected;
  } cases[] = {
      // The first interface has no address: the next one counts.
      {{"", "a4:5e:60:c2:1f:0b", "02:42:ac:11:00:02"}, "A45E60C21F0B"},
      // The loopback interface reports zeros: no address either.
      {{"00:00:00:00:00:00", "", "3c:22:fb:01:02:03"}, "3C22FB010203"},
      {{"3C-22-FB-01-02-03"}, "3C22FB010203"},
      {{"3c22fb010203", "a45e60c21f0b"}, "3C22FB010203"},
      {{"", "00:00:00:00:00:00"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseMacAddress(c.addresses), c.expected)
        << (c.addresses.empty() ? "(none)" : c.addresses.front());
  }
}

}  // namespace
}  // namespace Orvanta::Platform
