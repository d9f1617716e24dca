#pragma once
// A finger's screen movement since the last frame.
#include "engine/touch.h"

namespace Orvanta::Utilities {

struct FingerExtension {
  static Engine::Vec2 FingerTranslateDir(const Engine::Finger& finger) {
    return finger.screenPosition - finger.lastScreenPosition;
  }
};

}  // namespace Orvanta::Utilities
