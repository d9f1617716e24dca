#pragma once
// How the planning figures of a joint replacement are written: the "0.#" number text,
// the hip and knee parameter texts with their units, "N.A" for -10000 where the plan
// marks a figure as not available, the cartilage marks, and the prosthesis rows.
#include <array>
#include <string>
#include <vector>

#include "net/records/prosthesis_info.h"
#include "net/records/tissue_file_info.h"

namespace Orvanta::Panel::Component {

inline constexpr double kNotAvailable = -10000;
inline constexpr const char* kNotAvailableText = "N.A";
inline constexpr const char* kMissingText = "-";
// The cartilage marks of the knee thicknesses (inline colour markup).
inline constexpr const char* kResectionMark = " <color=#69D8C6>+2</color> ";
inline constexpr const char* kTotalMark = " <color=#69D8C6>+4</color> ";

// "0.#": at most one decimal, dropped when zero, halves rounded away from zero, on the
// value's shortest decimal text (so 0.15 is 0.2 as written, not 0.1 from its binary
// value); `decimalShift` moves the decimal point right first (2 for percent). Negative
// values that round to zero are written "0".
std::string FormatFigure(double value, int decimalShift = 0);

struct HipParameterTexts {
  std::string HipCupAnteversion, HipCupInclination, HipCupConverage, HipCup2CenterDis,
      FemurLegLengthDiffBefore, FemurLegLengthDiffAfter, FemurCombinedEccentricityBefore,
      FemurCombinedEccentricityAfter, FemurAnteVersionBefore, FemurAnteVersionAfter;
};
HipParameterTexts HipTexts(const DOs::HipGenerateInfo& info);

struct KneeParameterTexts {
  std::array<std::string, 14> texts;  // Text1 … Text14
  bool estimatedCartilage = false;    // hint icon shown, header row not indented
  double headerLeftPadding = 30;
};
KneeParameterTexts KneeTexts(const DOs::KneeGenerateInfo& info);

struct ProsthesisRow {
  std::string name, type, size, description;  // "-" when empty or missing
  bool descriptionCentred = false;            // the description was empty
  std::string factoryName;                    // "-" when empty or missing
};
// One row per descriptor, in order; a ProsthesisInfo text that cannot be read shows
// "-" for its fields.
std::vector<ProsthesisRow> ProsthesisRows(const std::vector<DOs::TissueFileDescriptor>& list);
// The maker in the title: the last prosthesis's (or "-").
std::string TopTitle(const std::vector<ProsthesisRow>& rows);

}  // namespace Orvanta::Panel::Component
