/*
 * Turns a formula text and patient figures into the result row's text. CalculateLiverVolume()
 * first runs Verify() on the typed texts and the formula, then puts the figures in place of the
 * names, evaluates the outcome and formats it with two decimals; a failure at any step gives "0"
 * and a message. The checks read `inputs` while the calculation reads `figures`, so the caller has
 * to keep both in step. TypeIndexAfterDrag() stands apart and serves the type picker.
 */
#include "calc/liver_calculate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "calc/rpn_calculator.h"
#include "core/log/log.h"
#include "core/text/text.h"

namespace Orvanta::LiverCalculate {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Only the bytes of a to z change, so the UTF-8 bytes of Chinese names in a formula stay intact.
std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, as an empty text is found at every position.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool HasHeight(std::string_view formula) {
  return Contains(Text::ToLowerAscii(formula), "height") || Contains(formula, "身高");
}
bool HasWeight(std::string_view formula) {
  return Contains(Text::ToLowerAscii(formula), "weight") || Contains(formula, "体重");
}
bool HasRLV(std::string_view formula) {
  return Contains(ToUpperAscii(formula), "RLV");
}
bool HasTLV(std::string_view formula) {
  return Contains(ToUpperAscii(formula), "TLV");
}

std::string FigureText(double value) {
  return Text::FormatNumber(value);
}

}  // namespace

double& PatientFigures::Of(LiverParameter parameter) {
  switch (parameter) {
    case LiverParameter::Height:
      return patientHeight;
    case LiverParameter::Weight:
      return patientWeight;
    case LiverParameter::RLV:
      return patientRLV;
    case LiverParameter::TLV:
      break;
  }
  // TLV leaves the switch to end here, which gives the function a return on every path.
  return patientTLV;
}

double PatientFigures::Of(LiverParameter parameter) const {
  // The non-const overload only picks a field and writes nothing, so casting const away here
  // changes no figure; the result is a copy.
  return const_cast<PatientFigures*>(this)->Of(parameter);
}

std::optional<double> StoredValueOf(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  // std::from_chars does not accept a leading plus sign, so it is removed first.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing text such as "65kg", of which from_chars would read 65. The
  // finite check is needed because from_chars also reads "inf" and "nan".
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<std::string_view> VerifyParameter(LiverParameter parameter, std::string_view text) {
  const Define::LiverParameterInfo& info = Define::ParameterInfo(parameter);
  text = Trim(text);
  if (text.empty()) return info.emptyMessage;
  // The first digit must be 1 to 9, so "0", "012", "-5" and "+5" are all invalid here, although
  // StoredValueOf() reads each of them as a number.
  if (text.front() < '1' || text.front() > '9') return info.invalidMessage;
  for (char c : text)
    if (c < '0' || c > '9') return info.invalidMessage;
  // More digits than any bound has: beyond it (and beyond what a double holds exactly).
  if (text.size() > 6) return info.invalidMessage;
  const std::optional<double> value = StoredValueOf(text);
  if (!value || *value < 0 || *value > info.upperBound) return info.invalidMessage;
  return std::nullopt;
}

std::optional<std::string_view> VerifyFormula(LiverVolumeCalculateType type,
                                              std::string_view formula) {
  if (formula.empty()) return kFormulaEmpty;
  // The check only looks for the names and not at the syntax, so "height weight" passes for SLV; a
  // malformed formula is found later by the evaluator. `ok` starts false, so a type without a case
  // is rejected.
  bool ok = false;
  switch (type) {
    case LiverVolumeCalculateType::SLV:
    case LiverVolumeCalculateType::BSA:
      ok = HasHeight(formula) && HasWeight(formula);
      break;
    case LiverVolumeCalculateType::RLV:
      ok = HasRLV(formula) && HasTLV(formula);
      break;
    case LiverVolumeCalculateType::RLVSLV:
    case LiverVolumeCalculateType::SRLV:
      ok = HasHeight(formula) && HasWeight(formula) && HasRLV(formula);
      break;
    case LiverVolumeCalculateType::RLVBW:
      ok = (Contains(formula, "weight") || Contains(formula, "体重")) && HasRLV(formula);
      break;
  }
  if (!ok) return kFormulaFormatError;
  return std::nullopt;
}

std::optional<std::string_view> VerifyHeight(std::string_view text) {
  return VerifyParameter(LiverParameter::Height, text);
}
std::optional<std::string_view> VerifyWeight(std::string_view text) {
  return VerifyParameter(LiverParameter::Weight, text);
}
std::optional<std::string_view> VerifyRLV(std::string_view text) {
  return VerifyParameter(LiverParameter::RLV, text);
}
std::optional<std::string_view> VerifyTLV(std::string_view text) {
  return VerifyParameter(LiverParameter::TLV, text);
}
std::optional<std::string_view> VerifySLVFormula(std::string_view formula) {
  return VerifyFormula(LiverVolumeCalculateType::SLV, formula);
}
std::optional<std::string_view> VerifyBSAFormula(std::string_view formula) {
  return VerifyFormula(LiverVolumeCalculateType::BSA, formula);
}
std::optional<std::string_view> VerifyRLVFormula(std::string_view formula) {
  return VerifyFormula(LiverVolumeCalculateType::RLV, formula);
}
std::optional<std::string_view> VerifyRLVSLVFormula(std::string_view formula) {
  return VerifyFormula(LiverVolumeCalculateType::RLVSLV, formula);
}
std::optional<std::string_view> VerifyRLVBWFormula(std::string_view formula) {
  return VerifyFormula(LiverVolumeCalculateType::RLVBW, formula);
}
std::optional<std::string_view> VerifySRLVFormula(std::string_view formula) {
  return VerifyFormula(LiverVolumeCalculateType::SRLV, formula);
}

std::optional<std::string_view> Verify(LiverVolumeCalculateType type,
                                       const std::map<LiverParameter, std::string>& inputs,
                                       std::string_view formula) {
  for (LiverParameter parameter : Define::CheckOrder(type)) {
    const auto it = inputs.find(parameter);
    // A parameter missing from the map is checked as an empty text and gives the parameter's empty
    // message.
    const std::string_view text = it == inputs.end() ? std::string_view() : it->second;
    if (const auto message = VerifyParameter(parameter, text)) return message;
  }
  return VerifyFormula(type, formula);
}

// The tests look at the untouched copy `s`, while the replacements build up in `f`, whose letter
// case changes on the way. With height 170 and RLV 600, "0.5*Height+Rlv" becomes "0.5*height+rlv",
// then "0.5*170+rlv", then "0.5*170+RLV" and at last "0.5*170+600". The Chinese name is replaced
// only when the Latin one is absent.
std::string ReplaceParamsOfFormula(std::string_view formula, const PatientFigures& figures) {
  const std::string s(formula);
  std::string f = s;
  if (Contains(Text::ToLowerAscii(s), "height"))
    f = ReplaceAll(Text::ToLowerAscii(f), "height", FigureText(figures.patientHeight));
  else if (Contains(s, "身高"))
    f = ReplaceAll(f, "身高", FigureText(figures.patientHeight));
  if (Contains(Text::ToLowerAscii(s), "weight"))
    f = ReplaceAll(Text::ToLowerAscii(f), "weight", FigureText(figures.patientWeight));
  else if (Contains(s, "体重"))
    f = ReplaceAll(f, "体重", FigureText(figures.patientWeight));
  if (HasRLV(s)) f = ReplaceAll(ToUpperAscii(f), "RLV", FigureText(figures.patientRLV));
  if (HasTLV(s)) f = ReplaceAll(ToUpperAscii(f), "TLV", FigureText(figures.patientTLV));
  return f;
}

std::string FormatF2(float value) {
  // value × 100 is exact in double (24 + 7 bits), so a true half is seen as one; printf
  // rounds every other value correctly but a half to even.
  const double scaled = static_cast<double>(value) * 100.0;
  double rounded = std::nearbyint(scaled);
  // In the default rounding mode nearbyint takes a half to the even neighbour, so halves are
  // redone with round, which goes away from zero: 0.125 scales to 12.5, nearbyint gives 12, round
  // gives 13, and the text is "0.13".
  if (std::fabs(scaled - std::trunc(scaled)) == 0.5) rounded = std::round(scaled);
  // A value such as -0.001 rounds to negative zero, which compares equal to 0 and is overwritten
  // with the positive one.
  if (rounded == 0) rounded = 0;  // no "-0.00"
  // The largest float has 39 digits before the point, so sign, decimals and terminator fit as
  // well.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", rounded / 100.0);
  return text;
}

CalculationResult CalculateLiverVolume(LiverVolumeCalculateType type,
                                       const std::map<LiverParameter, std::string>& inputs,
                                       const PatientFigures& figures, std::string_view formula) {
  const auto fail = [](std::string_view message) {
    return CalculationResult{std::string(kFailedResult), std::string(message)};
  };
  // Checking first means that an empty or wrong input is reported with its own message instead of
  // the general formula error.
  if (const auto message = Verify(type, inputs, formula)) return fail(*message);
  const std::string replaced = ReplaceParamsOfFormula(formula, figures);
  try {
    Utilities::RPNCalculator calculator;
    const std::optional<float> value = calculator.Evaluate(replaced);
    // No value means that the evaluator rejected the formula. Infinity and NaN are stopped here,
    // before FormatF2() could print them as text.
    if (!value || !std::isfinite(*value)) return fail(kFormulaError);
    return CalculationResult{FormatF2(*value), std::nullopt};
  } catch (const std::exception& error) {
    Log::Debug(std::string("formula evaluation: ") + error.what());
    return fail(kFormulaError);
  }
}

int TypeIndexAfterDrag(double contentY) {
  // Clamping comes before the cast because converting a double outside the range of int is
  // undefined.
  const double clamped = std::clamp(contentY, -1e6, 1e6);
  const int a = static_cast<int>(clamped);  // towards zero
  int index = a < 500 ? a / 100 : 5;
  // The remainder must exceed 50 to move on: 250 stays at 2 and 251 gives 3. From 500 on the index
  // is already 5 and does not grow; a negative position ends at 0 through the last clamp.
  if (a % 100 > 50 && index <= 4) ++index;
  return std::clamp(index, 0, Define::kLiverVolumeCalculateTypeCount - 1);
}

}  // namespace Orvanta::LiverCalculate
