#pragma once
// Percent-encoding (UTF-8) of every value put into a URL, so that a value can neither
// add nor change query members or path segments.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orvanta::Common {

using QueryMembers = std::vector<std::pair<std::string, std::string>>;

// Every byte except the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX, upper-case hex.
std::string UrlEncode(std::string_view value);

// UrlEncode, and a value of only dots ("." or "..") has its dots encoded too, so it
// cannot become a dot segment.
std::string UrlEncodePathSegment(std::string_view value);

// "?name=value&..." with names and values encoded; "" for no members.
std::string QueryString(const QueryMembers& members);

// `base` followed by the encoded segment (the caller's base ends where it should join).
std::string AppendPathSegment(std::string_view base, std::string_view value);

// application/x-www-form-urlencoded: A-Z a-z 0-9 * - . _ kept, space as '+', the rest
// as %XX; members joined with '&'.
std::string FormEncode(const QueryMembers& members);

}  // namespace Orvanta::Common
