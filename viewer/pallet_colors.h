/*
 * Holds constant colour tables and applies a background choice to a camera. A choice goes through
 * StyleOf, which pairs the camera colour with a text colour readable over it; ApplyBackground sets
 * the first and hands the second back to the caller. The text views point at string literals, so
 * they stay valid for the whole run.
 */
#pragma once
// The palette's 96 colours, 12 per row, and the background choices of the viewer.
#include <array>
#include <string_view>

#include "engine/camera.h"
#include "engine/math.h"

namespace Orvanta::Panel::Component {

inline constexpr int kPalletColumns = 12;
// Row by row in palette order, though the source shows eight to a line: the index is row *
// kPalletColumns + column, so #011D57 at 13 is row 1, column 1. The array size is fixed; with
// fewer entries the code would still compile and leave empty views at the end.
inline constexpr std::array<std::string_view, 96> kPalletColors{
    "#FEFFFE", "#EBEBEB", "#D6D6D6", "#C2C2C2", "#ADADAD", "#999999", "#858585", "#707070",
    "#5C5C5C", "#474747", "#333333", "#000000", "#00374A", "#011D57", "#11053B", "#2E063D",
    "#3C071B", "#5C0701", "#5A1C00", "#583300", "#563D00", "#666100", "#4F5504", "#263E0F",
    "#004D65", "#012F7B", "#1A0A52", "#450D59", "#551029", "#831100", "#7B2900", "#7A4A00",
    "#785800", "#8D8602", "#6F760A", "#38571A", "#016E8F", "#0042A9", "#2C0977", "#61187C",
    "#791A3D", "#B51A00", "#AD3E00", "#A96800", "#A67B01", "#C4BC00", "#9BA50E", "#4E7A27",
    "#008CB4", "#0056D6", "#371A94", "#7A219E", "#99244F", "#E22400", "#DA5100", "#D38301",
    "#D19D01", "#F5EC00", "#C3D117", "#669D34", "#00A1D8", "#0061FD", "#4D22B2", "#982ABC",
    "#B92D5D", "#FF4015", "#FF6A00", "#FFAB01", "#FCC700", "#FEFB41", "#D9EC37", "#76BB40",
    "#01C7FC", "#3A87FD", "#5E30EB", "#BE37F3", "#E63B7A", "#FE6250", "#FE8648", "#FEB43F",
    "#FECB3E", "#FFF76B", "#E4EF65", "#96D35F", "#52D6FC", "#74A7FF", "#864FFD", "#D357FE",
    "#EE719E", "#FF8C82", "#FEA57D", "#FEC777", "#FED977", "#FFF994", "#EAF28F", "#B1DD8B"};

enum class BackgroundChoice { White, Gray, Black };

struct BackgroundStyle {
  Engine::Color camera;
  std::string_view themeText;  // the colour of texts over it
};

// Usable at compile time. A value outside the enum falls to the default label and gets the black
// style. White is the one choice whose camera colour is not fully opaque (0.95).
constexpr BackgroundStyle StyleOf(BackgroundChoice choice) {
  switch (choice) {
    case BackgroundChoice::White:
      return {{0xF2 / 255.0f, 0xF2 / 255.0f, 0xF2 / 255.0f, 0.95f}, "#000000"};
    case BackgroundChoice::Gray:
      return {{0x10 / 255.0f, 0x13 / 255.0f, 0x17 / 255.0f, 1}, "#FFFFFF"};
    case BackgroundChoice::Black:
    default:
      return {{0, 0, 0, 1}, "#FFFFFF"};
  }
}

// Puts the choice's colour behind the model; returns the theme text colour.
inline std::string_view ApplyBackground(Engine::Camera& camera, BackgroundChoice choice) {
  const BackgroundStyle style = StyleOf(choice);
  camera.SetBackgroundColor(style.camera);
  return style.themeText;
}

}  // namespace Orvanta::Panel::Component
