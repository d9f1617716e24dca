/*
 * Makes private directories, replaces whole files in one step, appends lines and checks names,
 * directly on POSIX calls. Both writers send their bytes through one loop that finishes partial
 * writes, and a failure that stops the work is thrown as std::runtime_error. The functions share
 * no state.
 */
#include "server/storage/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

namespace Orvanta::Server {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked: with 10 bytes and a first result of 4, the next call
    // sends the 6 from offset 4. After EINTR nothing was written, so the same range is tried
    // again.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write");
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void EnsurePrivateDirectory(const std::filesystem::path& directory) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) throw std::runtime_error("cannot create directory " + directory.string());
  if (::chmod(directory.c_str(), 0700) != 0) Fail("chmod " + directory.string());
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  std::random_device random;
  const std::filesystem::path temp =
      path.parent_path() / ("." + path.filename().string() + ".tmp" + std::to_string(random()) +
                            std::to_string(::getpid()));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) Fail("create " + temp.string());
  try {
    WriteAll(fd, bytes);
    // The umask can strip bits from the mode given to open, so fchmod sets it exactly. fsync comes
    // before the rename, so the final name does not point to data still missing on disk.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) Fail("flush " + temp.string());
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    Fail("rename " + path.string());
  }
  // Syncing the directory makes the rename itself last through a crash. The new file is already in
  // place, so a failure here is not reported.
  const int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void AppendLine(const std::filesystem::path& path, std::string_view line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) Fail("open " + path.string());
  std::string text(line);
  text.push_back('\n');
  try {
    WriteAll(fd, text);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace Orvanta::Server
