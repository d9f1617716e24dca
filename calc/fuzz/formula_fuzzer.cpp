// Formula texts as users and the service write them, through the evaluator and the
// liver calculation. Beyond not crashing: a formula is rejected, raises the evaluation
// error or gives a value; the calculation either fails with "0" and a message or shows
// a finite figure with exactly two decimals.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calc/liver_calculate.h"
#include "calc/rpn_calculator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Orvanta;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    Utilities::RPNCalculator calculator;
    try {
      const std::optional<float> value = calculator.Evaluate(text);
      if (!value && calculator.CalculateRPN(text) != -1.0f) std::abort();
    } catch (const Utilities::RPNEvaluationError&) {
    }
  }
  const LiverCalculate::PatientFigures figures{170, 65, 600, 1500};
  const std::map<Define::LiverParameter, std::string> inputs = {
      {Define::LiverParameter::Height, "170"},
      {Define::LiverParameter::Weight, "65"},
      {Define::LiverParameter::RLV, "600"},
      {Define::LiverParameter::TLV, "1500"}};
  for (int t = 0; t < Define::kLiverVolumeCalculateTypeCount; ++t) {
    const auto r =
        LiverCalculate::CalculateLiverVolume(*Define::TypeFromIndex(t), inputs, figures, text);
    if (r.error) {
      if (r.text != "0") std::abort();
      continue;
    }
    const size_t dot = r.text.find('.');
    if (dot == std::string::npos || r.text.size() - dot != 3) std::abort();
    if (!std::isfinite(std::stod(r.text))) std::abort();
  }
  return 0;
}
