/*
 * Turns a tissue file descriptor into the texts and marker colour of one lesion. BuildFocusFigures
 * parses the optional JSON figures, formats them with their units and then picks the colour.
 * Missing or unreadable figures are no error: those texts simply keep their defaults.
 */
#include "viewer/focus_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <regex>

#include "core/record/json.h"

namespace Orvanta::Panel::Model {

namespace {
std::string Fixed2(float value) {
  // The longest float takes 44 bytes here: sign, 39 digits, point, two decimals and the
  // terminator.
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

std::optional<DOs::FcousInfo> ParseFigures(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // Demands something other than spaces between the braces, so "{}" and "{ }" count as no figures.
  static const std::regex kBraced(R"(\{.*\S+.*\})");
  if (!std::regex_search(*text, kBraced)) return std::nullopt;
  try {
    return Json::FromJson<DOs::FcousInfo>(*text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Reads four entries unchecked, so callers test IsRGBAList first.
Engine::Color FromBytes(const std::vector<int32_t>& c) {
  return {static_cast<float>(c[0]) / 255, static_cast<float>(c[1]) / 255,
          static_cast<float>(c[2]) / 255, static_cast<float>(c[3]) / 255};
}
}  // namespace

std::string ShortestNumber(float value) {
  char text[32];
  // Gives the fewest digits that read back as the same float, "0.1" for 0.1f. No terminator is
  // written, so r.ptr marks the end.
  const auto r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

Engine::Color ColorFromHsv(float h, float s, float v) {
  h = std::clamp(h, 0.0f, 1.0f) * 6;
  // Hue 1 scales to 6 and wraps to sector 0, the same red as hue 0.
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const float f = h - std::floor(h);
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0:
      return {v, t, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, t, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {t, p, v, 1};
    default:
      return {v, p, q, 1};
  }
}

bool IsRGBAList(const std::optional<std::vector<int32_t>>& list) {
  return list && list->size() == 4;
}

float FocusContentRight(float currentRight, int n, float visibleWidth) {
  // Items 500 wide in a view of 300 move an edge at 20 to 220; items that fit leave it unchanged.
  return std::max(currentRight,
                  kFocusItemWidth * static_cast<float>(n) - visibleWidth + currentRight);
}

FocusFigures BuildFocusFigures(int index, const DOs::TissueFileDescriptor& d,
                               Engine::Random& random) {
  FocusFigures f;
  f.TissueID = d.id.value_or("");
  f.volume = Fixed2(d.volume);
  f.label = "病灶" + std::to_string(index + 1);
  if (const auto info = ParseFigures(d.lesionInfo)) {
    f.cTAvage = ShortestNumber(info->MeanCT) + " HU";
    f.cTMax = ShortestNumber(info->MaxCT) + " HU";
    f.cTMin = ShortestNumber(info->MinCT) + " HU";
    f.pd = Fixed2(info->PD) + " mm";
    f.ld = Fixed2(info->LD) + " mm";
    f.maxSliceArea = Fixed2(info->MaxSliceArea) + " cm²";
  }
  if (!d.color) {
    // Separate initialisers fix the order of the draws, which function arguments would not.
    const float h = random.Value(), s = random.Value(), v = random.Value();
    f.markerColor = ColorFromHsv(h, s, v);
  } else if (d.tissueChangeInfo) {
    // A modified colour wins over the original one; with neither valid, the default marker colour
    // stays.
    if (IsRGBAList(d.tissueChangeInfo->modifiedColor))
      f.markerColor = FromBytes(*d.tissueChangeInfo->modifiedColor);
    else if (IsRGBAList(d.tissueChangeInfo->color))
      f.markerColor = FromBytes(*d.tissueChangeInfo->color);
  }
  return f;
}

}  // namespace Orvanta::Panel::Model
