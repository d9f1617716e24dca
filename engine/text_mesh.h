#pragma once
// Text drawn in the scene on its node's x-y plane (facing -Z, towards a default camera).
// One line is fontSize / 10 local units high; the renderer bridge lays it out.
#include <cstdint>
#include <string>

#include "engine/math.h"
#include "engine/node.h"

namespace Orvanta::Engine {

enum class HorizontalAlignment : uint8_t { Left, Center, Right };
enum class VerticalAlignment : uint8_t { Top, Middle, Bottom };

class TextMesh : public Component {
 public:
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  HorizontalAlignment Horizontal() const { return horizontal_; }
  VerticalAlignment Vertical() const { return vertical_; }
  void SetAlignment(HorizontalAlignment h, VerticalAlignment v);
  const Color32& FaceColor() const { return faceColor_; }
  void SetFaceColor(const Color32& c);
  // Channels clamped to 0..1, times 255, rounded half to even.
  static Color32 ToColor32(const Color& c);

  uint64_t Stamp() const { return stamp_; }

 private:
  void Touch() { stamp_ = NextChangeStamp(); }
  std::string text_;
  float fontSize_ = 36;
  HorizontalAlignment horizontal_ = HorizontalAlignment::Left;
  VerticalAlignment vertical_ = VerticalAlignment::Top;
  Color32 faceColor_{255, 255, 255, 255};
  uint64_t stamp_ = NextChangeStamp();
};

}  // namespace Orvanta::Engine
