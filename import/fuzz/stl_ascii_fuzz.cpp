// ASCII STL through the STL importer: the input always reads as text ("solid" first,
// no zero byte in the first 80).
#include <algorithm>
#include <cstring>
#include <vector>

#include "import/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() < 5 || std::memcmp(bytes.data(), "solid", 5) != 0) {
    const char* solid = "solid ";
    bytes.insert(bytes.begin(), solid, solid + 6);
  }
  std::replace(bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(80, bytes.size())),
               uint8_t{0}, uint8_t{' '});
  Orvanta::Common::Fuzz::ImportBytes(bytes, Orvanta::Common::FileType::STL);
  return 0;
}
