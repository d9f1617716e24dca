/*
 * Maps answer codes to user-facing texts, wraps payloads in the JSON envelope and gives handlers
 * checked reads of the query and body. Bad input leaves the accessors as a thrown ApiError, so a
 * value that is returned has passed its checks. The query readers all go through Query, and the
 * body readers through Body, which parses on first use and keeps the result.
 */
#include "server/http/api.h"

#include <charconv>

#include "core/text/text.h"

namespace Orvanta::Server {

std::string_view DefaultMessage(int code) {
  switch (code) {
    case Code::Ok:
      return "操作成功";
    case Code::BadRequest:
    case 416:  // a range past the end of a file
      return "请求参数错误";
    case Code::Unauthorized:
      return "登录已失效，请重新登录";
    case Code::NotFound:
      return "数据不存在";
    case Code::PayloadTooLarge:
    case 431:  // a request head beyond its limit
      return "请求内容过大";
    case Code::TooManyRequests:
      return "请求过于频繁，请稍后再试";
    // Internal has no case of its own and lands here with every code not listed above.
    default:
      return "服务器内部错误";
  }
}

ApiError::ApiError(int code, std::string message)
    : std::runtime_error(message.empty() ? std::string(DefaultMessage(code)) : message),
      code_(code) {}

void ThrowBadRequest(std::string message) {
  throw ApiError(Code::BadRequest, std::move(message));
}
void ThrowNotFound() {
  throw ApiError(Code::NotFound);
}

// Written piece by piece, so that the payload is serialised once and never copied into
// an envelope object first; the bytes are those of the object {code, message, data}.
Reply Envelope(int code, std::string_view message, const Json::Value& data) {
  Reply reply;
  reply.body = "{\"code\":";
  reply.body += std::to_string(code);
  reply.body += ",\"message\":";
  // Dumped as a JSON string so that quotes or backslashes in the message cannot break the
  // hand-built object.
  reply.body += Json::Dump(Json::Value(std::string(message)));
  reply.body += ",\"data\":";
  reply.body += Json::Dump(data);
  reply.body += '}';
  return reply;
}

Reply Ok(const Json::Value& data) {
  return Envelope(Code::Ok, DefaultMessage(Code::Ok), data);
}

// The request is held by reference and must outlive this object.
ApiRequest::ApiRequest(const HttpRequest& http, std::string pathValue)
    : http_(http), pathValue_(std::move(pathValue)) {}

void ApiRequest::SetActor(std::string userId, std::string token) {
  actor_ = std::move(userId);
  token_ = std::move(token);
}

const std::string& ApiRequest::Actor() const {
  // An empty id means that no user was set, so a handler that asks for one on such a route answers
  // 401.
  if (actor_.empty()) throw ApiError(Code::Unauthorized);
  return actor_;
}

std::optional<std::string> ApiRequest::Query(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : http_.params) {
    if (!Text::EqualsIgnoreCase(key, name)) continue;
    // The loop runs on after a match to notice repeats; as case is ignored, "id=1&ID=2" is also a
    // repeat.
    if (found) ThrowBadRequest();
    found = value;
  }
  return found;
}

std::string ApiRequest::RequireQuery(std::string_view name) const {
  auto value = Query(name);
  if (!value) ThrowBadRequest();
  return *value;
}

std::optional<int32_t> ApiRequest::QueryInt(std::string_view name) const {
  const auto text = Query(name);
  if (!text) return std::nullopt;
  int32_t value = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" fails the end test, while an
  // empty text or 3000000000, too large for 32 bits, sets ec. Only an absent member gives nullopt.
  if (ec != std::errc() || ptr != end) ThrowBadRequest();
  return value;
}

const Json::Value& ApiRequest::Body() const {
  if (!body_) {
    Json::Value parsed;
    try {
      parsed = Json::Parse(http_.body);
    } catch (const Json::Error&) {
      ThrowBadRequest();
    }
    if (!parsed.is_object()) ThrowBadRequest();
    // Stored only after both checks, so a bad body is never cached and a later call throws again.
    body_ = std::move(parsed);
  }
  return *body_;
}

const Json::Value* ApiRequest::Member(std::string_view name) const {
  return Json::FindMember(Body(), name);
}

std::optional<std::string> ApiRequest::StringMember(std::string_view name) const {
  const Json::Value* member = Member(name);
  // An absent member and an explicit null count as the same; any other non-string is a bad
  // request.
  if (member == nullptr || member->is_null()) return std::nullopt;
  if (!member->is_string()) ThrowBadRequest();
  return member->get<std::string>();
}

std::string ApiRequest::RequireString(std::string_view name, size_t maxLength) const {
  auto value = StringMember(name);
  // The limit counts bytes, not characters: 256 bytes hold 85 Chinese characters of three UTF-8
  // bytes each. An empty string passes.
  if (!value || value->size() > maxLength) ThrowBadRequest();
  return *value;
}

void ApiRequest::RequireSelf(const std::optional<std::string>& named) const {
  // An absent name passes without asking for a user; a given name without an acting user throws
  // 401 from Actor.
  if (named && *named != Actor()) ThrowNotFound();
}

}  // namespace Orvanta::Server
