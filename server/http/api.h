#pragma once
// What a route handler sees and gives back: the request with its acting user (taken
// from the bearer token only), checked accessors for query and body members, and the
// reply (an envelope {code, message, data}, or a raw file).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/record/json.h"
#include "server/http/http_message.h"

namespace Orvanta::Server {

// Answer codes and their texts. JSON routes answer HTTP 200 with the code in the
// envelope (so that pages show the text); raw routes answer with the HTTP status.
namespace Code {
inline constexpr int Ok = 200;
inline constexpr int BadRequest = 400;
inline constexpr int Unauthorized = 401;
inline constexpr int NotFound = 404;
inline constexpr int PayloadTooLarge = 413;
inline constexpr int TooManyRequests = 429;
inline constexpr int Internal = 500;
}  // namespace Code

std::string_view DefaultMessage(int code);

class ApiError : public std::runtime_error {
 public:
  explicit ApiError(int code, std::string message = {});
  int Code() const { return code_; }

 private:
  int code_;
};

[[noreturn]] void ThrowBadRequest(std::string message = {});
[[noreturn]] void ThrowNotFound();

struct Reply {
  int httpStatus = 200;
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
  std::optional<std::filesystem::path> file;  // raw bytes of this file instead of body
};

Reply Envelope(int code, std::string_view message, const Json::Value& data = nullptr);
Reply Ok(const Json::Value& data = nullptr);

// Records go out with every member, nulls included.
template <class T>
Json::Value ToData(const T& value) {
  return Json::Encode(value, Json::Nulls::Write);
}

class ApiRequest {
 public:
  ApiRequest(const HttpRequest& http, std::string pathValue);

  const HttpRequest& Http() const { return http_; }
  // The peer's IP address, the key of the per-address limits.
  const std::string& ClientAddress() const { return http_.clientAddress; }
  // The decoded path part that the route's "{...}" captured.
  const std::string& PathValue() const { return pathValue_; }

  // Set by the router for routes that need a user.
  void SetActor(std::string userId, std::string token);
  const std::string& Actor() const;
  const std::string& Token() const { return token_; }

  // Query (or form) member by name without regard to case; a member given twice is a
  // bad request.
  std::optional<std::string> Query(std::string_view name) const;
  std::string RequireQuery(std::string_view name) const;
  std::optional<int32_t> QueryInt(std::string_view name) const;

  // The JSON body, which must be one object.
  const Json::Value& Body() const;
  template <class T>
  T BodyAs() const {
    return Json::Decode<T>(Body());
  }
  // Body member by name without regard to case.
  const Json::Value* Member(std::string_view name) const;
  std::optional<std::string> StringMember(std::string_view name) const;
  std::string RequireString(std::string_view name, size_t maxLength = 256) const;

  // A query or body value that names a user must name the acting user: another
  // user's name answers as not found.
  void RequireSelf(const std::optional<std::string>& named) const;

 private:
  const HttpRequest& http_;
  std::string pathValue_;
  std::string actor_;
  std::string token_;
  mutable std::optional<Json::Value> body_;
};

}  // namespace Orvanta::Server
