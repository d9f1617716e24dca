// Binary STL through the STL importer: the input is the facet count and facets after a
// zero header, so it always reads as binary.
#include <vector>

#include "import/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(80, 0);
  bytes.insert(bytes.end(), data, data + size);
  if (bytes.size() < 130) bytes.resize(130, 0);
  Orvanta::Common::Fuzz::ImportBytes(bytes, Orvanta::Common::FileType::STL);
  return 0;
}
