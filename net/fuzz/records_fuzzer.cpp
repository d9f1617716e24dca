// Decodes outside JSON as every envelope and record the client reads. Beyond not
// crashing, a decoded value must write and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/record/json.h"
#include "net/observable_response.h"
#include "net/records/records.h"

namespace {

using namespace Orvanta;

// The first text is compared with its own re-read, not with the input, because decoding may drop
// or normalise parts of the input.
template <class T>
void CheckStable(const T& value) {
  // Both null modes are run because an unset field takes a different form in each text.
  for (Json::Nulls nulls : {Json::Nulls::Omit, Json::Nulls::Write}) {
    const std::string first = Json::ToJson(value, nulls);
    const std::string second = Json::ToJson(Json::FromJson<T>(first), nulls);
    // An abort is what the fuzzer reports as a crash, together with the input that caused it.
    if (first != second) std::abort();
  }
}

template <class T>
void Try(const Json::Value& json) {
  // A DecodeError is a normal outcome, since one input rarely fits every type; any other exception
  // escapes and counts as a finding.
  try {
    const T value = Json::Decode<T>(json);
    CheckStable(value);
    if constexpr (requires { value.ToString(); }) (void)value.ToString();
  } catch (const Json::DecodeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input has no terminating zero and may hold zero bytes, so its length comes from `size`.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)DateTime::Parse(text);
  Json::Value json;
  try {
    json = Json::Parse(text);
  } catch (const Json::ParseError&) {
    return 0;
  }
  using Define::ObservableResponse;
  // One parsed value is offered to each type in turn; Try takes it by const reference, so a failed
  // decode leaves it intact for the next.
  Try<ObservableResponse<DOs::UserLoginInfo>>(json);
  Try<ObservableResponse<DOs::ModelDataInfo>>(json);
  Try<ObservableResponse<DOs::FloderDetail>>(json);
  Try<ObservableResponse<std::vector<DOs::DepartmentInfo>>>(json);
  Try<ObservableResponse<DOs::SmsInfo>>(json);
  Try<ObservableResponse<std::vector<DOs::SSOInfo>>>(json);
  Try<ObservableResponse<DOs::TissueFileInfo>>(json);
  Try<ObservableResponse<DOs::TissueChange>>(json);
  Try<ObservableResponse<DOs::AROverlayListModel>>(json);
  Try<ObservableResponse<std::vector<DOs::ARLiverVolumeFormulaModel>>>(json);
  Try<ObservableResponse<std::string>>(json);
  Try<ObservableResponse<Json::Value>>(json);
  // These records are decoded bare, without the envelope.
  Try<DOs::FcousInfo>(json);
  Try<DOs::ProsthesisInfo>(json);
  Try<DOs::HipGenerateInfo>(json);
  Try<DOs::KneeGenerateInfo>(json);
  return 0;
}
