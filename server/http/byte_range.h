#pragma once
// The `Range` header of a file download. One range answers 206 with that part; a
// request for several ranges answers the whole file once (a multipart answer could
// repeat the file as often as the header has room for), and a range past the end 416.
#include <cstdint>
#include <string_view>

namespace Orvanta::Server {

struct RangeChoice {
  enum class Kind { Whole, Part, Unsatisfiable };
  Kind kind = Kind::Whole;
  uint64_t first = 0;  // inclusive, for Part
  uint64_t last = 0;   // inclusive, for Part
};

// Malformed headers and units other than bytes are ignored (the whole file).
RangeChoice ChooseRange(std::string_view header, uint64_t size);

}  // namespace Orvanta::Server
