/*
 * Turns planning figures and prosthesis descriptors into the texts a panel shows. Numbers pass
 * through FormatFigure, which rounds on decimal text rather than in binary, and small helpers add
 * the unit or replace the not-available value. The hip and knee functions map a record's fields to
 * those texts, while the row function reads the JSON held in each descriptor and puts a dash for
 * what is missing. The functions keep no state between calls.
 */
#include "calc/prosthesis_texts.h"

#include <charconv>
#include <cmath>

#include "core/log/log.h"
#include "core/record/json.h"

namespace Orvanta::Panel::Component {
namespace {

// Adds one to the last digit of a digit string, carrying left.
void Increment(std::string& digits) {
  // "199" becomes "200". When every digit is a nine the loop runs out and a leading 1 is added:
  // "99" becomes "100".
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

std::string OrMissing(const std::optional<std::string>& text) {
  return text && !text->empty() ? *text : std::string(kMissingText);
}

std::string Degrees(double value) {
  return FormatFigure(value) + "°";
}

std::string DegreesOrNA(double value) {
  // Exact comparison works because -10000 has an exact double value; a figure merely close to it
  // is written as a number.
  return value == kNotAvailable ? std::string(kNotAvailableText) : Degrees(value);
}

std::string Millimetres(double value) {
  return FormatFigure(value) + " mm";
}

std::string Thickness(double value, const char* mark) {
  if (value == kNotAvailable) return kNotAvailableText;
  // The mark brings its own spaces. With an empty mark the unit follows directly, so 7.25 gives
  // "7.3mm".
  return FormatFigure(value) + mark + "mm";
}

}  // namespace

std::string FormatFigure(double value, int decimalShift) {
  if (!std::isfinite(value)) return kNotAvailableText;
  // The longest fixed text of a double is under 350 characters, so the conversion cannot run out
  // of room and its error code is not checked.
  char buffer[512];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.erase(0, 1);
  const size_t dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  // Moves digits across the dot instead of multiplying, which would bring back binary rounding
  // errors. With a shift of 2, 0.856 becomes whole "085" and fraction "6"; missing digits are
  // filled with zeros.
  for (int i = 0; i < decimalShift; ++i) {
    whole += fraction.empty() ? '0' : fraction.front();
    if (!fraction.empty()) fraction.erase(0, 1);
  }
  // whole + tenths, rounded on the hundredths digit (half away from zero).
  std::string digits = whole + (fraction.empty() ? '0' : fraction[0]);
  // The last of the digits is the tenths, so a carry runs into the whole part by itself: 9.96
  // gives "99", then "100", which is written "10". Later digits are ignored, so 0.149 stays 0.1.
  if (fraction.size() > 1 && fraction[1] >= '5') Increment(digits);
  std::string integer = digits.substr(0, digits.size() - 1);
  const char tenths = digits.back();
  // Drops the zeros a shift leaves in front ("085" to "85") but keeps one zero when nothing else
  // remains.
  const size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? "0" : integer.substr(first);
  std::string out = integer;
  if (tenths != '0') out += std::string(".") + tenths;
  // The sign is decided after rounding, so -0.04 gives "0" and not "-0".
  if (negative && out != "0") out.insert(out.begin(), '-');
  return out;
}

HipParameterTexts HipTexts(const DOs::HipGenerateInfo& info) {
  HipParameterTexts t;
  t.HipCupAnteversion = Degrees(info.HipCupAnteversion);
  t.HipCupInclination = Degrees(info.HipCupInclination);
  // The record holds a fraction of one: 0.856 is written "85.6%".
  t.HipCupConverage = FormatFigure(info.HipCupConverage, 2) + "%";
  t.HipCup2CenterDis = Millimetres(info.HipCup2CenterDis);
  t.FemurAnteVersionBefore = DegreesOrNA(info.FemurAnteVersionBefore);
  t.FemurAnteVersionAfter = DegreesOrNA(info.FemurAnteVersionAfter);
  t.FemurCombinedEccentricityBefore = Millimetres(info.FemurCombinedOffsetBefore);
  t.FemurCombinedEccentricityAfter = Millimetres(info.FemurCombinedOffsetAfter);
  t.FemurLegLengthDiffBefore = Millimetres(info.FemurLegLengthDiffBefore);
  t.FemurLegLengthDiffAfter = Millimetres(info.FemurLegLengthDiffAfter);
  return t;
}

KneeParameterTexts KneeTexts(const DOs::KneeGenerateInfo& info) {
  const bool cartilage = info.EstimatedCartilage;
  const char* m2 = cartilage ? kResectionMark : "";
  const char* m4 = cartilage ? kTotalMark : "";
  KneeParameterTexts k;
  k.estimatedCartilage = cartilage;
  k.headerLeftPadding = cartilage ? 0 : 30;
  // The position in this list is the text's number, so the order must not change. The TM and TL
  // thicknesses appear twice, as texts 5 and 6 and again as 11 and 12. Texts 7, 8, 13 and 14 are
  // totals and take the total mark.
  k.texts = {
      Degrees(info.MechanicalAxisAngleBefore),     Degrees(info.MechanicalAxisAngleAfter),
      Thickness(info.FMDisOsteotomyThickness, m2), Thickness(info.FLDisOsteotomyThickness, m2),
      Thickness(info.TMOsteotomyThickness, m2),    Thickness(info.TLOsteotomyThickness, m2),
      Thickness(info.MDOTotalThickness, m4),       Thickness(info.LDOTotalThickness, m4),
      Thickness(info.FMPosOsteotomyThickness, m2), Thickness(info.FLPosOsteotomyThickness, m2),
      Thickness(info.TMOsteotomyThickness, m2),    Thickness(info.TLOsteotomyThickness, m2),
      Thickness(info.MPOTotalThickness, m4),       Thickness(info.LPOTotalThickness, m4),
  };
  return k;
}

std::vector<ProsthesisRow> ProsthesisRows(const std::vector<DOs::TissueFileDescriptor>& list) {
  std::vector<ProsthesisRow> rows;
  for (const DOs::TissueFileDescriptor& descriptor : list) {
    // Created anew for each descriptor, so nothing carries over from the previous row. A failed
    // read throws before the assignment, leaving the fields empty while the name still comes from
    // the descriptor.
    DOs::ProsthesisInfo info;
    if (descriptor.ProsthesisInfo && !descriptor.ProsthesisInfo->empty()) {
      try {
        info = Json::FromJson<DOs::ProsthesisInfo>(*descriptor.ProsthesisInfo);
      } catch (const std::exception& error) {
        Log::Error(std::string("ProsthesisInfo of a descriptor cannot be read: ") + error.what());
      }
    }
    ProsthesisRow row;
    row.name = OrMissing(descriptor.displayName);
    row.type = OrMissing(info.Type);
    row.size = OrMissing(info.Size);
    row.description = OrMissing(info.Description);
    // Looks at the source text, because row.description already holds the dash by now.
    row.descriptionCentred = !info.Description || info.Description->empty();
    row.factoryName = OrMissing(info.FactoryName);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string TopTitle(const std::vector<ProsthesisRow>& rows) {
  return rows.empty() ? std::string(kMissingText) : rows.back().factoryName;
}

}  // namespace Orvanta::Panel::Component
