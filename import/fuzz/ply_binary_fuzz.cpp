// Binary PLY through the tissue importer (seeds: both byte orders).
#include "import/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Orvanta::Common::Fuzz::ImportBytes({data, size}, Orvanta::Common::FileType::PLY);
  return 0;
}
