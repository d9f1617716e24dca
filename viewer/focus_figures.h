#pragma once
// The texts and marker colour of one lesion card: number, volume and, from the lesion's
// figures, CT values (HU), diameters (mm) and the largest slice area (cm²), as the
// service documents its lesionInfo. Texts that are absent keep the card template's own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/random.h"
#include "net/records/tissue_file_info.h"

namespace Orvanta::Panel::Model {

struct FocusFigures {
  std::string TissueID;
  std::string label;   // "病灶1" for the first lesion
  std::string volume;  // "0.00"
  std::optional<std::string> cTAvage, cTMax, cTMin, ld, pd, maxSliceArea;
  std::optional<Engine::Color> markerColor;  // none: the template's colour stays
};

inline constexpr float kFocusItemWidth = 436;

// Card `index` (from 0) of lesion `d`; `random` gives the marker of a lesion without a
// colour.
FocusFigures BuildFocusFigures(int index, const DOs::TissueFileDescriptor& d,
                               Engine::Random& random);

// A colour list counts when it exists and has exactly four entries.
bool IsRGBAList(const std::optional<std::vector<int32_t>>& list);

// The strip content's right offset for n cards in a view `visibleWidth` wide.
float FocusContentRight(float currentRight, int n, float visibleWidth);

// The shortest text that reads back as the same float ("40.5", "12", "-3.25").
std::string ShortestNumber(float value);
// HSV in 0..1 to RGB, alpha 1.
Engine::Color ColorFromHsv(float h, float s, float v);

}  // namespace Orvanta::Panel::Model
