/*
 * Both save methods record the image at once and send every outcome through Report, which only
 * schedules the callback. Ending the subscription can therefore stop the report, but the image
 * stays in the saved list.
 */
#include "platform/fake/fake_gallery.h"

#include <utility>

#include "platform/plain_name.h"

namespace Orvanta::Platform {

Rx::Subscription FakeGallery::Report(GalleryResult result, GalleryCallback done) {
  return scheduler_.Schedule({}, [done = std::move(done), result = std::move(result)]() mutable {
    if (done) done(std::move(result));
  });
}

Rx::Subscription FakeGallery::SaveImage(std::string album, std::string fileName, std::string bytes,
                                        GalleryCallback done) {
  // Names are checked before the set failure, so a bad name gives the same error whether or not
  // the gallery is told to fail.
  if (!IsPlainName(album) || !IsPlainName(fileName)) {
    return Report({false, {}, "not a plain name"}, std::move(done));
  }
  if (failure_) return Report({false, {}, *failure_}, std::move(done));
  // Built before the next step moves album and fileName away.
  std::string path = "gallery/" + album + "/" + fileName;
  saved_.push_back(Saved{std::move(album), std::move(fileName), std::move(bytes), {}});
  return Report({true, std::move(path), {}}, std::move(done));
}

Rx::Subscription FakeGallery::SaveImageFile(std::string album, std::string sourcePath,
                                            GalleryCallback done) {
  // "/tmp/a/b.png" gives "b.png"; without a slash the whole path is the name.
  const size_t slash = sourcePath.find_last_of('/');
  std::string fileName = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
  if (!IsPlainName(album) || !IsPlainName(fileName)) {
    return Report({false, {}, "not a plain name"}, std::move(done));
  }
  if (failure_) return Report({false, {}, *failure_}, std::move(done));
  std::string path = "gallery/" + album + "/" + fileName;
  saved_.push_back(Saved{std::move(album), std::move(fileName), {}, std::move(sourcePath)});
  return Report({true, std::move(path), {}}, std::move(done));
}

}  // namespace Orvanta::Platform
