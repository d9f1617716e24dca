/*
 * Builds the exceptions that describe a failed request. The message is put together from the
 * client's result in two forms, with and without the response body. MyException then carries over
 * the form without the body, together with the status code.
 */
#include "net/web_request_error_exception.h"

#include <algorithm>
#include <utility>

#include "net/my_exception.h"

namespace Orvanta::Common {
namespace {

// A client failure takes precedence over any status. Without a reason phrase the line is just
// "HTTP 500", with no trailing space.
std::string RawMessage(const Platform::HttpResult& result) {
  if (!result.Ok()) return result.error.message;
  if (result.response.status == 0) return "no HTTP status received";
  std::string line = "HTTP " + std::to_string(result.response.status);
  if (!result.response.reason.empty()) line += " " + result.response.reason;
  return line;
}

std::string Describe(const std::string& raw, const std::string& text) {
  return text.empty() ? raw : raw + " " + text;
}

}  // namespace

// Lowers A-Z alone, independent of the locale. Comparing as unsigned gives bytes above 127 the
// same order whether or not char is signed.
bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
  const auto lower = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
  });
}

WebRequestErrorException::WebRequestErrorException(Platform::HttpRequest request,
                                                   const Platform::HttpResult& result)
    : std::runtime_error(Describe(RawMessage(result), result.response.body)),
      rawErrorMessage_(RawMessage(result)),
      text_(result.response.body),
      statusCode_(result.response.status),
      request_(std::move(request)) {
  for (const auto& [name, value] : result.response.headers) {
    auto [it, inserted] = responseHeaders_.emplace(name, value);
    // emplace leaves an existing entry alone, so a repeat is appended in order: "A: 1" then "a: 2"
    // gives "1, 2" under the name "A".
    if (!inserted) it->second += ", " + value;
  }
}

MyException::MyException(std::string message)
    : std::runtime_error(message), errorMsg_(std::move(message)) {}

MyException::MyException(const WebRequestErrorException& failed)
    : std::runtime_error(failed.RawErrorMessage()),
      errorMsg_(failed.RawErrorMessage()),
      code_(failed.StatusCode()) {}

}  // namespace Orvanta::Common
