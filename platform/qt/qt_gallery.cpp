/*
 * Writes images into an album folder below the pictures root and reports the result through the
 * event loop. Both public calls do their file work on the calling thread before they return, then
 * pass the result to Report, which logs a failure and queues the callback. Ending the subscription
 * therefore stops the report, not the file already written.
 */
#include "platform/qt/qt_gallery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <utility>

#include "core/log/log.h"
#include "platform/plain_name.h"
#include "platform/qt/qt_strings.h"

namespace Orvanta::Platform {

QtGallery::QtGallery()
    : root_(ToStdString(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))) {}

QtGallery::QtGallery(std::string picturesDirectory) : root_(std::move(picturesDirectory)) {}

GalleryResult QtGallery::Save(const std::string& album, const std::string& fileName,
                              const std::string& bytes) const {
  // Both names are checked before they are joined to the root: an album "../x" is turned down for
  // its slash and cannot lead outside the folder.
  if (!IsPlainName(album)) return {false, {}, "album name is not a plain name"};
  if (!IsPlainName(fileName)) return {false, {}, "file name is not a plain name"};
  if (root_.empty()) return {false, {}, "no pictures folder"};
  const QString dir = QDir(ToQString(root_)).filePath(ToQString(album));
  if (!QDir().mkpath(dir)) return {false, {}, "cannot create the album folder"};
  const QString path = QDir(dir).filePath(ToQString(fileName));
  QSaveFile file(path);
  // Stops at the first failing step, and a short write counts as one. Without a successful
  // commit() an older image of the same name stays as it was; with one it is replaced.
  if (!file.open(QIODevice::WriteOnly) || file.write(ToByteArray(bytes)) != qint64(bytes.size()) ||
      !file.commit()) {
    return {false, {}, "cannot write the image: " + ToStdString(file.errorString())};
  }
  return {true, ToStdString(path), {}};
}

Rx::Subscription QtGallery::Report(GalleryResult result, GalleryCallback done) {
  if (!result.ok) Log::Error("Gallery: " + result.error);
  auto callback = std::make_shared<GalleryCallback>(std::move(done));
  // With context_ as receiver, a report still queued when the gallery is destroyed is dropped.
  QMetaObject::invokeMethod(
      &context_,
      [callback, result = std::move(result)]() mutable {
        if (auto report = std::exchange(*callback, nullptr)) report(std::move(result));
      },
      Qt::QueuedConnection);
  return Rx::Subscription([callback] { *callback = nullptr; });
}

Rx::Subscription QtGallery::SaveImage(std::string album, std::string fileName, std::string bytes,
                                      GalleryCallback done) {
  return Report(Save(album, fileName, bytes), std::move(done));
}

Rx::Subscription QtGallery::SaveImageFile(std::string album, std::string sourcePath,
                                          GalleryCallback done) {
  QFile source(ToQString(sourcePath));
  if (!source.open(QIODevice::ReadOnly)) {
    return Report({false, {}, "cannot read the image file"}, std::move(done));
  }
  // Only the last part of the path names the copy: "/tmp/a/cat.png" is saved as "cat.png" in the
  // album.
  const std::string fileName = ToStdString(QFileInfo(source.fileName()).fileName());
  return Report(Save(album, fileName, ToStdString(source.readAll())), std::move(done));
}

}  // namespace Orvanta::Platform
