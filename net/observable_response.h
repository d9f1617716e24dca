#pragma once
// The envelope of every JSON answer of the service: code 200 is success, any other
// code a failure whose message is shown to the user.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/record/json.h"
#include "core/record/record.h"
#include "core/text/text.h"

namespace Orvanta::Define {

// Message of the default envelope, which stands for every call that did not reach the
// service or could not be read.
inline constexpr std::string_view kNetworkFailureMessage = "当前网络不通畅,请检查你的网络";

namespace detail {
std::string FormatResponse(int32_t code, const std::string& message, const std::string& data);

// Text of the payload in the envelope's text form: the record's own text form where it
// has one, strings and numbers as they are, otherwise only the type, so that records
// holding a token or patient data never reach a log through this.
template <class T>
std::string DataText(const T& data) {
  if constexpr (requires {
                  { data.ToString() } -> std::convertible_to<std::string>;
                }) {
    return data.ToString();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return data;
  } else if constexpr (std::is_same_v<T, bool>) {
    return data ? "True" : "False";
  } else if constexpr (std::is_floating_point_v<T>) {
    return Text::FormatNumber(data);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return std::to_string(data);
  } else if constexpr (Json::detail::IsVector<T>::value) {
    return "List(" + std::to_string(data.size()) + ")";
  } else if constexpr (std::is_same_v<T, Json::Value>) {
    return std::string("json ") + data.type_name();
  } else {
    return std::string(RecordTypeName<T>("record"));
  }
}
}  // namespace detail

// T is the payload type; use Json::Value where the payload is not used, so that any
// payload shape decodes.
template <class T>
struct ObservableResponse {
  int32_t code = 0;
  std::string message;
  std::optional<T> data;

  template <class V>
  void visit(V& v) {
    v("code", code);
    v("message", message);
    v("data", data);
  }

  // Throws Json::Error (ParseError, DecodeError) for text that is not an envelope of T.
  // An envelope without "code" decodes with code 0 and an empty message.
  static ObservableResponse FromJson(std::string_view json) {
    return Json::FromJson<ObservableResponse>(json);
  }

  // Code 500, the network failure message, no data.
  static ObservableResponse Default() {
    ObservableResponse response{};
    response.code = 500;
    response.message = std::string(kNetworkFailureMessage);
    return response;
  }

  bool IsSuccess() const { return code == 200; }

  // "code: {0}, message: {1}, data: {2}" (diagnostics only).
  std::string ToString() const {
    return detail::FormatResponse(code, message, data ? detail::DataText(*data) : std::string());
  }

  bool operator==(const ObservableResponse&) const = default;
};

}  // namespace Orvanta::Define
