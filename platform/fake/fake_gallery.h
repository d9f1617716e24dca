#pragma once
// Keeps saved images in memory; checks names as the real gallery does and can be told
// to fail. Reports through the scheduler (zero delay).
#include <optional>
#include <string>
#include <vector>

#include "core/rx/scheduler.h"
#include "platform/gallery.h"

namespace Orvanta::Platform {

class FakeGallery final : public Gallery {
 public:
  struct Saved {
    std::string album;
    std::string fileName;
    std::string bytes;       // empty for SaveImageFile
    std::string sourcePath;  // empty for SaveImage
  };

  explicit FakeGallery(Rx::Scheduler& scheduler) : scheduler_(scheduler) {}

  Rx::Subscription SaveImage(std::string album, std::string fileName, std::string bytes,
                             GalleryCallback done) override;
  Rx::Subscription SaveImageFile(std::string album, std::string sourcePath,
                                 GalleryCallback done) override;

  void SetFailure(std::optional<std::string> error) { failure_ = std::move(error); }
  const std::vector<Saved>& SavedImages() const { return saved_; }

 private:
  Rx::Subscription Report(GalleryResult result, GalleryCallback done);

  Rx::Scheduler& scheduler_;
  std::optional<std::string> failure_;
  std::vector<Saved> saved_;
};

}  // namespace Orvanta::Platform
