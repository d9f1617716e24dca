/*
 * Keeps the tissue list's selection, edit area and layout in step with the effect controllers it
 * is given. CreateCells comes first, as it sets the cells and sizes the other calls work on.
 * Slider moves, the step buttons and reloads of the area all end in SliderChanged, which writes
 * the opacity to the open tissue and decides whether that is a change. Visibility is read from the
 * scene node each time, so callers switch the node before they refresh the slider.
 */
#include "viewer/tissue_list_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log/log.h"

namespace Orvanta::Panel::Component {

// Closes any open area and forgets the selection. The list stores plain pointers, so the
// controllers must outlive it.
void TissueListModel::CreateCells(std::vector<EffectController*> controllers, float visibleWidth,
                                  float visibleHeight) {
  showList_ = std::move(controllers);
  visibleWidth_ = visibleWidth;
  visibleHeight_ = visibleHeight;
  const float needed = static_cast<float>(itemSpace + count() * kPitch);
  // Ten cells need 1220, so a view of 600 gives a bottom of -620 and a height of 1220. Three need
  // 380, and the height stays 600.
  contentBottom_ = std::min(0.0f, visibleHeight - needed);
  contentHeight_ = visibleHeight - contentBottom_;
  chooseIndex_ = -1;
  openIndex_ = -1;
}

float TissueListModel::CellY(int i) const {
  float y = static_cast<float>(itemSpace + i * kPitch);
  // Only cells below the open one move down.
  if (openIndex_ >= 0 && i > openIndex_) y += openAreaHeight_;
  return y;
}

float TissueListModel::AreaY() const {
  return static_cast<float>(kPitch * (std::max(openIndex_, 0) + 1) - 2);
}

float TissueListModel::ScrollPosition() const {
  // The content scrolls by (area height - b); nothing to scroll leaves the top in view.
  const float denominator = contentBottom_ - openAreaHeight_;
  // Written as a negation so that NaN is caught along with zero, before the division.
  if (!(denominator < 0) || openIndex_ < 0) return 1;
  const float p = static_cast<float>(openIndex_ * kPitch) / denominator + 1;
  return std::clamp(p, 0.0f, 1.0f);
}

bool TissueListModel::LayoutOpenArea(float width) {
  if (laidOutWidth_ && *laidOutWidth_ == width) return false;
  laidOutWidth_ = width;
  const float height = std::max(0.0f, width * kAreaRatio);
  // Growth depends on the area height, so the old share is taken off before the height changes and
  // the new one added after.
  if (openIndex_ >= 0) contentHeight_ -= Growth();
  openAreaHeight_ = height;
  if (openIndex_ >= 0) contentHeight_ += Growth();
  return true;
}

// The height an open area adds to the content: none for one cell, the area less one pitch for two,
// else the whole area.
float TissueListModel::Growth() const {
  if (count() == 1) return 0;
  if (count() == 2) return openAreaHeight_ - static_cast<float>(kPitch);
  return openAreaHeight_;
}

bool TissueListModel::IsShown(int i) const {
  const EffectController* c = At(i);
  return c && c->GetNode().ActiveSelf();
}

void TissueListModel::SetShown(EffectController* c, bool shown) {
  if (c) c->GetNode().SetActive(shown);
}

void TissueListModel::Select(int i) {
  if (i == chooseIndex_ || !At(i)) return;
  if (EffectController* previous = At(chooseIndex_)) previous->SetHighLight(false);
  At(i)->SetHighLight(true);
  chooseIndex_ = i;
}

bool TissueListModel::ToggleVisible(int i) {
  EffectController* c = At(i);
  // While a tissue hides the others, its own visibility is locked.
  if (!c || c->HiddenOther) return false;
  SetShown(c, !IsShown(i));
  if (openIndex_ >= 0) ReloadOpenArea();
  return true;
}

void TissueListModel::ToggleEditArea(int i) {
  if (!At(i)) return;
  // The layout must come first, because Growth below needs the area's height.
  LayoutOpenArea(areaWidth());
  if (i == openIndex_) {
    contentHeight_ -= Growth();
    openIndex_ = -1;
    return;
  }
  // Moving from one open cell to another keeps the content height, which already includes the
  // area.
  if (openIndex_ < 0) contentHeight_ += Growth();
  openIndex_ = i;
  ReloadOpenArea();
}

void TissueListModel::ResetTissueState() {
  if (EffectController* chosen = At(chooseIndex_)) chosen->SetHighLight(false);
  chooseIndex_ = -1;
  // Toggling the open cell closes it and takes its growth off again.
  if (openIndex_ >= 0) ToggleEditArea(openIndex_);
}

OpenAreaState TissueListModel::ReloadOpenArea() {
  EffectController* c = Open();
  if (!c) return area_;
  const bool shown = IsShown(openIndex_);
  // For a hidden tissue the slider goes to 0, which SliderChanged does not write to the opacity.
  SetSlider(shown ? c->Alpha() : 0.0f);
  area_.shown = shown;
  area_.hiddenOther = c->HiddenOther;
  area_.plusInteractable = area_.slider != 1;
  area_.minusInteractable = area_.slider != 0;
  return area_;
}

void TissueListModel::SetSlider(float v) {
  if (v == area_.slider) return;
  SliderChanged(v);
}

void TissueListModel::SliderChanged(float v) {
  area_.slider = v;
  area_.plusInteractable = v != 1;
  area_.minusInteractable = v != 0;
  EffectController* c = Open();
  if (!c) return;
  const float a = RoundTwo(v);
  // A hidden tissue keeps its opacity here, so that showing it can restore the slider.
  if (v == 0 && !IsShown(openIndex_)) return;
  // Compared before SetAlpha overwrites the old value, and at two decimals, so 0.504 against 0.5
  // is no change.
  if (RoundTwo(c->Alpha()) != a) tissueHasChange_ = true;
  c->SetAlpha(a);
}

void TissueListModel::Minus() {
  const float v = area_.slider;
  if (v == 0) return;
  float step = 0;
  // The positions ascend, so the last match is the nearest step below: 0.3 gives 25.
  for (float p : positionList)
    if (p < v * 100) step = p;
  SetSlider(step / 100);
}

void TissueListModel::Plus() {
  const float v = area_.slider;
  if (v == 1) return;
  float step = 100;
  // Walked downward, so the last match is the nearest step above: 0.3 gives 50.
  for (auto it = positionList.rbegin(); it != positionList.rend(); ++it)
    if (*it > v * 100) step = *it;
  SetSlider(step / 100);
}

bool TissueListModel::HideOpen() {
  EffectController* c = Open();
  if (!c || c->HiddenOther) return false;
  const bool show = !IsShown(openIndex_);
  // The node must switch before the slider moves; otherwise the 0 would be written as the tissue's
  // opacity.
  SetShown(c, show);
  area_.shown = show;
  SetSlider(show ? c->Alpha() : 0.0f);
  return true;
}

bool TissueListModel::HideOthers() {
  EffectController* c = Open();
  if (!c || !IsShown(openIndex_)) return false;
  c->HiddenOther = !c->HiddenOther;
  for (EffectController* other : showList_)
    if (other != c) SetShown(other, !c->HiddenOther);
  area_.hiddenOther = c->HiddenOther;
  return true;
}

RenameResult TissueListModel::Rename(int i, const std::string& text) {
  EffectController* c = At(i);
  if (!c) return RenameResult::Unchanged;
  // The input holds at most kNameLimit characters; cut longer text at a character.
  std::string t = text;
  int chars = 0;
  for (size_t k = 0; k < t.size(); ++k) {
    // Skips UTF-8 continuation bytes, so k stops at the first byte of the 21st character and none
    // is split.
    if ((static_cast<unsigned char>(t[k]) & 0xC0) == 0x80) continue;
    if (++chars > kNameLimit) {
      t.resize(k);
      break;
    }
  }
  // This check runs on the shortened text and skips entries with the same ID.
  for (const EffectController* other : showList_)
    if (other != c && other->ID != c->ID && other->EffectiveName() == t)
      return RenameResult::NameInUse;
  if (t.empty()) return RenameResult::Empty;
  if (t == c->EffectiveName()) return RenameResult::Unchanged;
  c->modifiedName = t;
  tissueHasChange_ = true;
  return RenameResult::Renamed;
}

void TissueListModel::SetOrganizationColor(const Engine::Color& color) {
  EffectController* c = Open();
  if (!c) return;
  c->SetMaterialColor(color);
  tissueHasChange_ = true;
  Log::Debug("设置组织颜色");
}

std::string TissueListModel::VolumeText(float volume) {
  if (volume == 0) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%.2f cm³", static_cast<double>(volume));
  return text;
}

std::string TissueListModel::ProgressTitle(float a) {
  // Rounds again after multiplying, since a float such as 0.58 times 100 may fall just short of
  // 58.
  return std::to_string(std::lround(RoundTwo(a) * 100)) + "%";
}

float TissueListModel::RoundTwo(float v) {
  return static_cast<float>(std::round(static_cast<double>(v) * 100) / 100);
}

int TissueListModel::CharacterCount(const std::string& text) {
  int n = 0;
  for (unsigned char ch : text)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace Orvanta::Panel::Component
