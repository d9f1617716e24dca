/*
 * Stores the text and its styling, and takes a new change stamp on a change so that a reader can
 * compare stamps to see when its result is stale.
 */
#include "engine/text_mesh.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Engine {

void TextMesh::SetText(std::string text) {
  // Equal text keeps the old stamp; the other setters take a new one even for an equal value.
  if (text == text_) return;
  text_ = std::move(text);
  Touch();
}

void TextMesh::SetFontSize(float size) {
  fontSize_ = size;
  Touch();
}

void TextMesh::SetAlignment(HorizontalAlignment h, VerticalAlignment v) {
  horizontal_ = h;
  vertical_ = v;
  Touch();
}

void TextMesh::SetFaceColor(const Color32& c) {
  faceColor_ = c;
  Touch();
}

// For example 0.5 becomes 127.5 and rounds to 128, while 1.7 is clamped and gives 255.
Color32 TextMesh::ToColor32(const Color& c) {
  auto channel = [](float v) {
    // nearbyint rounds half to even in the default rounding mode.
    return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

}  // namespace Orvanta::Engine
