#pragma once
// The gallery on the desktop: the user's Pictures folder, one subfolder per album.
// Files are written whole (temporary file, then renamed).
#include <QObject>
#include <memory>
#include <string>

#include "platform/gallery.h"

namespace Orvanta::Platform {

class QtGallery final : public Gallery {
 public:
  QtGallery();  // QStandardPaths::PicturesLocation
  explicit QtGallery(std::string picturesDirectory);

  Rx::Subscription SaveImage(std::string album, std::string fileName, std::string bytes,
                             GalleryCallback done) override;
  Rx::Subscription SaveImageFile(std::string album, std::string sourcePath,
                                 GalleryCallback done) override;

 private:
  GalleryResult Save(const std::string& album, const std::string& fileName,
                     const std::string& bytes) const;
  Rx::Subscription Report(GalleryResult result, GalleryCallback done);

  std::string root_;
  QObject context_;
};

}  // namespace Orvanta::Platform
