/*
 * Both getters resolve their location on each call and create the directory if needed, so a folder
 * deleted while the program runs comes back with the next call.
 */
#include "platform/qt/qt_app_files.h"

#include <QDir>
#include <QStandardPaths>

#include "core/log/log.h"
#include "platform/qt/qt_strings.h"

namespace Orvanta::Platform {
namespace {

std::string Ensure(QStandardPaths::StandardLocation location, const char* what) {
  const QString path = QStandardPaths::writableLocation(location);
  // mkpath also succeeds when the directory already exists; an empty result tells the caller of
  // failure.
  if (path.isEmpty() || !QDir().mkpath(path)) {
    Log::Error(std::string("AppFiles: cannot create the ") + what + " directory");
    return {};
  }
  return ToStdString(QDir::cleanPath(path));
}

}  // namespace

std::string QtAppFiles::DataDirectory() const {
  return Ensure(QStandardPaths::AppDataLocation, "data");
}

std::string QtAppFiles::CacheDirectory() const {
  return Ensure(QStandardPaths::CacheLocation, "cache");
}

}  // namespace Orvanta::Platform
