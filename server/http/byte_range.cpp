/*
 * Turns a Range header and a file size into the whole file, one inclusive part, or a refusal.
 * ChooseRange isolates a single range after the unit, splits it at the dash and clamps it to the
 * file; text it cannot read falls back to the whole file.
 */
#include "server/http/byte_range.h"

#include <charconv>
#include <optional>
#include <vector>

#include "core/text/text.h"

namespace Orvanta::Server {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Accepts digits only: a sign, trailing text or a value beyond 64 bits gives nullopt.
std::optional<uint64_t> Number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

RangeChoice ChooseRange(std::string_view header, uint64_t size) {
  using Kind = RangeChoice::Kind;
  header = Trim(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() <= kUnit.size() ||
      !Text::EqualsIgnoreCase(header.substr(0, kUnit.size()), kUnit))
    return {};
  std::vector<std::string_view> specs;
  for (std::string_view rest = header.substr(kUnit.size()); !rest.empty();) {
    const size_t comma = rest.find(',');
    const std::string_view spec = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Empty list items are skipped, so "bytes=0-9," still counts as one range.
    if (!spec.empty()) specs.push_back(spec);
    if (specs.size() > 1) return {};
  }
  if (specs.size() != 1) return {};
  const std::string_view spec = specs.front();
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view from = Trim(spec.substr(0, dash)), to = Trim(spec.substr(dash + 1));
  if (from.empty()) {  // the last N bytes
    const auto suffix = Number(to);
    if (!suffix) return {};
    if (*suffix == 0 || size == 0) return {Kind::Unsatisfiable};
    // With size 1000, "-200" gives 800 to 999, and "-5000" is cut to 0 to 999 rather than wrapping
    // below zero.
    return {Kind::Part, *suffix >= size ? 0 : size - *suffix, size - 1};
  }
  const auto first = Number(from);
  if (!first) return {};
  std::optional<uint64_t> last;
  if (!to.empty()) {
    last = Number(to);
    if (!last || *last < *first) return {};
  }
  // This also catches an empty file, for which size - 1 below would wrap around.
  if (*first >= size) return {Kind::Unsatisfiable};
  // With size 1000, "900-" and "900-5000" both give 900 to 999.
  return {Kind::Part, *first, last && *last < size ? *last : size - 1};
}

}  // namespace Orvanta::Server
