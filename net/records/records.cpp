/*
 * Holds the out-of-line members of the records: the text forms, the bearer token and the matching
 * of saved edits to a study's descriptors. The text forms join labels with OrEmpty, which prints
 * an absent string as nothing, and FormatNumber, which prints 182 rather than 182.0.
 */
#include <string>

#include "core/text/text.h"
#include "net/records/records.h"

namespace Orvanta::DOs {
namespace {

using Text::FormatNumber;
using Text::OrEmpty;

}  // namespace

// Without a pwd the result is still the prefix with its trailing space, so it is never an empty
// string.
std::string UserLoginInfo::token() const {
  return "Bearer " + OrEmpty(pwd);
}

std::string FcousInfo::ToString() const {
  return "LD = " + FormatNumber(LD) + ", PD = " + FormatNumber(PD) +
         ", MaxCT = " + FormatNumber(MaxCT) + ", MinCT=" + FormatNumber(MinCT) +
         ", MeanCT=" + FormatNumber(MeanCT) + ", MaxSliceArea = " + FormatNumber(MaxSliceArea);
}

std::string TissueFileDescriptor::ToString() const {
  return "id = " + OrEmpty(id) + ", groupType = " + std::to_string(groupType) +
         ", lesionInfo = " + OrEmpty(lesionInfo) + ", color=" + OrEmpty(color) +
         ", volume=" + FormatNumber(volume);
}

void TissueFileInfo::setTissueChangeInfos(
    const std::optional<std::vector<TissueChangeInfo>>& list) {
  // By name whatever the count: a needle file saves one entry per needle.
  if (!list) return;
  for (auto& descriptor : modelFileInfoList) {
    // Cleared before the search, so a descriptor without a match does not keep the edit of an
    // earlier call.
    descriptor.tissueChangeInfo.reset();
    for (const auto& info : *list) {
      // Both sides are optionals: an entry without a name matches a descriptor without a
      // displayName.
      if (info.name == descriptor.displayName) {
        descriptor.tissueChangeInfo = info;
        break;
      }
    }
  }
}

std::string AROverlayPointModel::ToString() const {
  // pID is left out of this text.
  return "id:" + std::to_string(id) + ", uid:" + OrEmpty(uid) +
         ", arStudyGUID:" + OrEmpty(arStudyGUID) + ", px:" + FormatNumber(px) +
         ", py:" + FormatNumber(py) + ", pz:" + FormatNumber(pz) + ", sx:" + FormatNumber(sx) +
         ", sy:" + FormatNumber(sy) + ", sz:" + FormatNumber(sz) + ", rx:" + FormatNumber(rx) +
         ", ry:" + FormatNumber(ry) + ", rz:" + FormatNumber(rz);
}

std::string AROverlayModel::ToString() const {
  return "uid:" + OrEmpty(uid) + ", arStudyGUID:" + OrEmpty(arStudyGUID) +
         ", name:" + OrEmpty(name) + ", desc:" + OrEmpty(desc);
}

std::string ProsthesisInfo::ToString() const {
  return "FactoryName = " + OrEmpty(FactoryName) + ", Type = " + OrEmpty(Type) +
         ", Size = " + OrEmpty(Size) + ", Description=" + OrEmpty(Description);
}

std::string ARLiverVolumeFormulaModel::ToString() const {
  return "id = " + OrEmpty(id) + ", userId = " + OrEmpty(userId) + ", type = " + OrEmpty(type) +
         ", formula = " + OrEmpty(formula) + ", isDefault = " + std::to_string(isDefault);
}

}  // namespace Orvanta::DOs
