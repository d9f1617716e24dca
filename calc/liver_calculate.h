#pragma once
// The liver calculator's checks and calculation, without the panel: the input rule of
// each patient figure, the names a type's formula must hold, the replacement of those
// names by the figures, and the result text with two decimals.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "calc/liver_volume_calculate_type.h"

namespace Orvanta::LiverCalculate {

using Define::LiverParameter;
using Define::LiverVolumeCalculateType;

inline constexpr std::string_view kFormulaEmpty = "计算公式不能为空";
inline constexpr std::string_view kFormulaFormatError = "计算公式格式错误";
inline constexpr std::string_view kFormulaError = "计算公式错误";
// The result text shown for every failed calculation.
inline constexpr std::string_view kFailedResult = "0";

// The last parseable value typed into each input (patientHeight, ...).
struct PatientFigures {
  double patientHeight = 0;
  double patientWeight = 0;
  double patientRLV = 0;
  double patientTLV = 0;

  double& Of(LiverParameter parameter);
  double Of(LiverParameter parameter) const;
};

// The value an input's text stores: a non-empty text that reads as a number (white
// space around it allowed); nullopt keeps the previous value.
std::optional<double> StoredValueOf(std::string_view text);

// The input rule: the trimmed text matches "^[1-9]\d*$" (ASCII digits) and its value
// lies between 0 and the parameter's upper bound. Returns the parameter's empty or
// invalid message, or nullopt when the text passes.
std::optional<std::string_view> VerifyParameter(LiverParameter parameter, std::string_view text);

// "计算公式不能为空" for an empty formula, "计算公式格式错误" when it lacks a name the
// type needs, nullopt when it passes.
std::optional<std::string_view> VerifyFormula(LiverVolumeCalculateType type,
                                              std::string_view formula);

// The checks by the panel's names: each gives its message, or nullopt when it passes.
std::optional<std::string_view> VerifyHeight(std::string_view text);
std::optional<std::string_view> VerifyWeight(std::string_view text);
std::optional<std::string_view> VerifyRLV(std::string_view text);
std::optional<std::string_view> VerifyTLV(std::string_view text);
std::optional<std::string_view> VerifySLVFormula(std::string_view formula);
std::optional<std::string_view> VerifyBSAFormula(std::string_view formula);
std::optional<std::string_view> VerifyRLVFormula(std::string_view formula);
std::optional<std::string_view> VerifyRLVSLVFormula(std::string_view formula);
std::optional<std::string_view> VerifyRLVBWFormula(std::string_view formula);
std::optional<std::string_view> VerifySRLVFormula(std::string_view formula);
// Every check of the type, in the type's order (its parameters from `inputs`, the
// current input texts, then the formula); the first failing check's message.
std::optional<std::string_view> Verify(LiverVolumeCalculateType type,
                                       const std::map<LiverParameter, std::string>& inputs,
                                       std::string_view formula);

// The formula with every parameter name replaced by its figure's plain decimal text
// (lower-cased first when it names height or weight in Latin letters, upper-cased when
// it names RLV or TLV).
std::string ReplaceParamsOfFormula(std::string_view formula, const PatientFigures& figures);

// Exactly two decimals, halves rounded away from zero, "-0.00" written "0.00".
std::string FormatF2(float value);

struct CalculationResult {
  std::string text;                  // the result row's text ("0" on failure)
  std::optional<std::string> error;  // the error toast, when the calculation failed
};

// The checks of the type in order (parameters from `inputs`, the current input texts,
// then the formula), then the evaluation. A formula the evaluator rejects, a malformed
// one and a result that is not a finite number give "计算公式错误".
CalculationResult CalculateLiverVolume(LiverVolumeCalculateType type,
                                       const std::map<LiverParameter, std::string>& inputs,
                                       const PatientFigures& figures, std::string_view formula);

// The type picker after a drag: the type index for the content position y (100 per
// row, a row more than half passed counts), limited to 0 to 5.
int TypeIndexAfterDrag(double contentY);

}  // namespace Orvanta::LiverCalculate
