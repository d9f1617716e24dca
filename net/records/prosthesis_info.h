/*
 * Declares plain value records that share one shape: public members with defaults, a TypeName, a
 * visit template that hands the members to a visitor under their JSON keys, and a defaulted
 * equality. The JSON code goes through visit both to decode and to encode, so one list of calls
 * fixes the member names and their order in the written text. The figures are only carried here;
 * nothing in these types computes or checks them.
 */
#pragma once
// Joint-replacement planning records, decoded from JSON texts of the study: the
// prosthesis of a descriptor and the hip or knee figures of the plan. -10000 in a
// figure means "not available".
#include <optional>
#include <string>
#include <string_view>

#include "core/record/record.h"

namespace Orvanta::DOs {

struct ProsthesisInfo {
  static constexpr std::string_view TypeName = "ProsthesisInfo";

  // Absent and empty stay distinct: "Description":"" decodes to a present, empty string and is
  // written back as "", not as null. ToString prints both as nothing.
  std::optional<std::string> FactoryName;
  std::optional<std::string> Type;
  std::optional<std::string> Size;
  std::optional<std::string> Description;

  // "FactoryName = " + FactoryName + ", Type = " + Type + ", Size = " + Size +
  // ", Description=" + Description
  std::string ToString() const;

  template <class V>
  void visit(V& v) {
    // A new member needs a call here as well, or it is neither read nor written.
    v("FactoryName", FactoryName);
    v("Type", Type);
    v("Size", Size);
    v("Description", Description);
  }
  bool operator==(const ProsthesisInfo&) const = default;
};

struct HipGenerateInfo {
  static constexpr std::string_view TypeName = "HipGenerateInfo";

  std::optional<std::string> PatientAge;
  std::optional<std::string> OperationSide;
  std::optional<std::string> ImageNum;
  // A figure missing from the JSON keeps 0, which is not the same as the -10000 marker.
  double HipCupAnteversion = 0;  // degrees
  double HipCupInclination = 0;  // degrees
  double HipCupConverage = 0;    // fraction
  double HipCup2CenterDis = 0;   // mm
  double FemurLegLengthDiffBefore = 0;
  double FemurLegLengthDiffAfter = 0;
  double FemurCombinedOffsetBefore = 0;
  double FemurCombinedOffsetAfter = 0;
  double FemurAnteVersionBefore = 0;  // degrees
  double FemurAnteVersionAfter = 0;

  template <class V>
  void visit(V& v) {
    v("PatientAge", PatientAge);
    v("OperationSide", OperationSide);
    v("ImageNum", ImageNum);
    v("HipCupAnteversion", HipCupAnteversion);
    v("HipCupInclination", HipCupInclination);
    // The key is matched by its spelling, so it has to stay as the service writes it.
    v("HipCupConverage", HipCupConverage);
    v("HipCup2CenterDis", HipCup2CenterDis);
    v("FemurLegLengthDiffBefore", FemurLegLengthDiffBefore);
    v("FemurLegLengthDiffAfter", FemurLegLengthDiffAfter);
    v("FemurCombinedOffsetBefore", FemurCombinedOffsetBefore);
    v("FemurCombinedOffsetAfter", FemurCombinedOffsetAfter);
    v("FemurAnteVersionBefore", FemurAnteVersionBefore);
    v("FemurAnteVersionAfter", FemurAnteVersionAfter);
  }
  // Compares the doubles exactly, with no tolerance.
  bool operator==(const HipGenerateInfo&) const = default;
};

struct KneeGenerateInfo {
  static constexpr std::string_view TypeName = "KneeGenerateInfo";

  std::optional<std::string> PatientAge;
  std::optional<std::string> OperationSide;
  std::optional<std::string> ImageNum;
  bool EstimatedCartilage = false;
  double MechanicalAxisAngleBefore = 0;  // degrees
  double MechanicalAxisAngleAfter = 0;
  double FMDisOsteotomyThickness = 0;  // mm
  double FLDisOsteotomyThickness = 0;
  double TMOsteotomyThickness = 0;
  double TLOsteotomyThickness = 0;
  // The totals are stored as received. The test sample has 17.5 here beside thicknesses of 8.5 and
  // 9.0, but also an LDOTotalThickness of 15.0 beside a TLOsteotomyThickness of -10000.
  double MDOTotalThickness = 0;
  double LDOTotalThickness = 0;
  double FMPosOsteotomyThickness = 0;
  double FLPosOsteotomyThickness = 0;
  double MPOTotalThickness = 0;
  double LPOTotalThickness = 0;

  template <class V>
  void visit(V& v) {
    v("PatientAge", PatientAge);
    v("OperationSide", OperationSide);
    v("ImageNum", ImageNum);
    v("EstimatedCartilage", EstimatedCartilage);
    v("MechanicalAxisAngleBefore", MechanicalAxisAngleBefore);
    v("MechanicalAxisAngleAfter", MechanicalAxisAngleAfter);
    v("FMDisOsteotomyThickness", FMDisOsteotomyThickness);
    v("FLDisOsteotomyThickness", FLDisOsteotomyThickness);
    v("TMOsteotomyThickness", TMOsteotomyThickness);
    v("TLOsteotomyThickness", TLOsteotomyThickness);
    v("MDOTotalThickness", MDOTotalThickness);
    v("LDOTotalThickness", LDOTotalThickness);
    v("FMPosOsteotomyThickness", FMPosOsteotomyThickness);
    v("FLPosOsteotomyThickness", FLPosOsteotomyThickness);
    v("MPOTotalThickness", MPOTotalThickness);
    v("LPOTotalThickness", LPOTotalThickness);
  }
  bool operator==(const KneeGenerateInfo&) const = default;
};

}  // namespace Orvanta::DOs
