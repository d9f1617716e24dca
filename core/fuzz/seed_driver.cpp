// Drives a libFuzzer entry point without libFuzzer: every seed file, then a fixed
// number of deterministic mutations of each, so ordinary builds keep the target honest.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The iterators read the stream unformatted, so whitespace and zero bytes arrive unchanged. A file
// that cannot be opened gives an empty vector.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void mutate(std::vector<uint8_t>& bytes, std::mt19937& rng) {
  // Empty input gets one random byte, because size() - 1 below would wrap around and give the
  // distribution a bound far outside the vector.
  if (bytes.empty()) {
    bytes.push_back(static_cast<uint8_t>(rng()));
    return;
  }
  std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
  switch (rng() % 4) {
    case 0:
      bytes[at(rng)] = static_cast<uint8_t>(rng());
      break;
    case 1:
      bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at(rng)));
      break;
    case 2:
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at(rng)),
                   static_cast<uint8_t>(rng()));
      break;
    default:
      // at() stays below the current size, so this case shortens the input by at least one byte,
      // possibly to nothing.
      bytes.resize(at(rng));
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> seeds;
  if (argc > 1 && std::filesystem::is_directory(argv[1])) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
      if (entry.is_regular_file()) seeds.push_back(readFile(entry.path()));
    }
  }
  // The empty input is a seed too, so the target still runs without a directory argument: 1 seed,
  // 2001 runs.
  seeds.emplace_back();
  std::mt19937 rng(12345);
  size_t runs = 0;
  for (const auto& seed : seeds) {
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    ++runs;
    std::vector<uint8_t> bytes = seed;
    for (int i = 0; i < 2000; ++i) {
      mutate(bytes, rng);
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++runs;
      // Mutations pile up between resets: i = 0 resets after one, then i = 1 to 50 stack fifty.
      if (i % 50 == 0) bytes = seed;
    }
  }
  std::printf("%zu seeds, %zu runs\n", seeds.size(), runs);
  return 0;
}
