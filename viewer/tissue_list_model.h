#pragma once
// The logic of the tissue list, without any view: which tissue is chosen (highlighted),
// which one has its edit area open, where cells and the edit area sit, and what the edit
// area shows; renames, recolourings and opacity changes, each of which marks the study
// as changed. Visibility is the object's node being active; it is not a saved edit.
//
// Positions are in list units from the content's top left, y growing downward.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/material.h"
#include "viewer/effect_controller.h"

namespace Orvanta::Panel::Component {

enum class RenameResult { NameInUse, Empty, Unchanged, Renamed };

// What the open edit area shows.
struct OpenAreaState {
  float slider = 0;
  bool shown = true;         // hide button: "隐藏" when shown, "显示" when hidden
  bool hiddenOther = false;  // hide-others text: "显示其他" when set, else "隐藏其他"
  bool plusInteractable = true;
  bool minusInteractable = true;
};

class TissueListModel {
 public:
  static constexpr int cellHeight = 100;
  static constexpr int itemSpace = 20;
  static constexpr int kPitch = cellHeight + itemSpace;
  static constexpr float kAreaRatio = 242.0f / 670.0f;
  static constexpr float kHideButtonRatio = 80.0f / 292.0f;
  static constexpr int kNameLimit = 20;
  static constexpr std::array<float, 5> positionList{0, 25, 50, 75, 100};

  // The list over `controllers` in a scroll view of the given visible size.
  void CreateCells(std::vector<EffectController*> controllers, float visibleWidth,
                   float visibleHeight);

  const std::vector<EffectController*>& showList() const { return showList_; }
  int count() const { return static_cast<int>(showList_.size()); }
  int chooseIndex() const { return chooseIndex_; }
  int openIndex() const { return openIndex_; }
  bool TissueHasChange() const { return tissueHasChange_; }
  void SetTissueHasChange(bool value) { tissueHasChange_ = value; }

  // --- layout ---
  float contentBottom() const { return contentBottom_; }  // b: 0 or negative
  float contentHeight() const { return contentHeight_; }
  float cellWidth() const { return visibleWidth_ - 40; }
  float CellY(int i) const;
  float areaWidth() const { return visibleWidth_ - 44; }
  float openAreaHeight() const { return openAreaHeight_; }
  float hideButtonHeight(float buttonWidth) const { return buttonWidth * kHideButtonRatio; }
  float AreaX() const { return 22; }
  float AreaY() const;  // of the open area
  // Normalised vertical scroll position (1 top, 0 bottom) that shows the open cell.
  float ScrollPosition() const;
  // Lays the edit area out for `width` (the first time, and whenever the width changes).
  // Returns whether anything changed.
  bool LayoutOpenArea(float width);

  // --- actions ---
  void Select(int i);
  // The eye of cell i; false when ignored.
  bool ToggleVisible(int i);
  void ToggleEditArea(int i);
  void ResetTissueState();
  // The edit area.
  OpenAreaState ReloadOpenArea();
  const OpenAreaState& openArea() const { return area_; }
  void SliderChanged(float v);
  void Minus();
  void Plus();
  bool HideOpen();
  bool HideOthers();
  RenameResult Rename(int i, const std::string& text);
  void SetOrganizationColor(const Engine::Color& color);

  bool IsShown(int i) const;
  EffectController* At(int i) const {
    return i >= 0 && i < count() ? showList_[static_cast<size_t>(i)] : nullptr;
  }
  EffectController* Open() const { return At(openIndex_); }

  // "0.00 cm³", empty for 0.
  static std::string VolumeText(float volume);
  // The opacity text: a × 100 followed by "%".
  static std::string ProgressTitle(float a);
  static float RoundTwo(float v);
  // Counts characters (code points) of UTF-8 text.
  static int CharacterCount(const std::string& text);

 private:
  float Growth() const;
  void SetSlider(float v);
  void SetShown(EffectController* c, bool shown);

  std::vector<EffectController*> showList_;
  float visibleWidth_ = 0, visibleHeight_ = 0;
  float contentBottom_ = 0, contentHeight_ = 0;
  float openAreaHeight_ = 0;
  std::optional<float> laidOutWidth_;
  int chooseIndex_ = -1;
  int openIndex_ = -1;
  bool tissueHasChange_ = false;
  OpenAreaState area_;
};

}  // namespace Orvanta::Panel::Component
