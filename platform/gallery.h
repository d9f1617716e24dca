#pragma once
// The device's picture gallery. Album and file names must be plain names (no
// separators, no dot segments); others are refused.
#include <functional>
#include <string>

#include "core/rx/subscription.h"

namespace Orvanta::Platform {

struct GalleryResult {
  bool ok = false;
  std::string path;   // where the image was stored
  std::string error;  // why it failed
};

using GalleryCallback = std::function<void(GalleryResult)>;

class Gallery {
 public:
  virtual ~Gallery() = default;
  // The callback runs once, never inside the call, unless the subscription ends first.
  virtual Rx::Subscription SaveImage(std::string album, std::string fileName, std::string bytes,
                                     GalleryCallback done) = 0;
  // Saves a copy of an image file under its own file name.
  virtual Rx::Subscription SaveImageFile(std::string album, std::string sourcePath,
                                         GalleryCallback done) = 0;
};

}  // namespace Orvanta::Platform
