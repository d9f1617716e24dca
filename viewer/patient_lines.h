#pragma once
// The patient lines the model page shows over the model, and the one-line outcome of a
// save of tissue edits and measurements together.
#include <optional>
#include <string>

#include "core/record/date_time.h"
#include "net/records/tissue_file_info.h"

namespace Orvanta::Panel::Component {

// 1 "男", -1 "其他", anything else "女".
std::string getSexStr(int32_t sex);

// Name, "PID:", birth date with sex and age on `today`, height and weight, examination
// time: each line only when the record gives it.
std::string PatientLines(const DOs::TissueFileInfo& record, DateTime today);

enum class SaveToastKind { Success, Error };
struct SaveToast {
  std::string text;
  SaveToastKind kind = SaveToastKind::Success;
};

// One toast for both saves: `tissue` is absent when no tissue edit was saved, `overlays`
// when no overlay upload ran; `failed` when either save ended in an error;
// `overlaysNotLoaded` when changed measurements were kept back because the study's
// overlays had not loaded (an upload would have replaced what the service holds).
SaveToast CombineSaveResults(std::optional<bool> tissue, std::optional<bool> overlays, bool failed,
                             bool overlaysNotLoaded = false);

}  // namespace Orvanta::Panel::Component
