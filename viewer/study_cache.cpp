/*
 * Keeps downloaded model files on disk, one directory per study GUID with one file per descriptor
 * id. CheckNames comes first, because the other methods join the names to paths as they are.
 * Recreate then empties the directory, WriteWhole fills it file by file, and Contains and
 * ReadWhole serve later openings. Files are written under a temporary name and renamed, so a final
 * name does not appear on a half-written file.
 */
#include "viewer/study_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <system_error>

#include "core/text/guid.h"
#include "core/text/hex.h"
#include "platform/plain_name.h"

namespace Orvanta::Common {
namespace fs = std::filesystem;

namespace {

// Takes errno at the moment of the call, so callers that clean up first put the saved value back.
[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes the descriptor on every path out.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // A copy would close the same descriptor twice.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

}  // namespace

namespace {
// The name as it may be shown: control bytes escaped (a hostile name must not reach a
// terminal as commands), cut to a readable length.
std::string Printable(const std::string& name) {
  std::string out;
  // Unsigned, so bytes from 0x80 up compare as large values and UTF-8 text passes unchanged. The
  // cut is at 64 bytes, not characters.
  for (unsigned char c : name.substr(0, 64)) {
    if (c < 0x20 || c == 0x7f) {
      out += "\\x" + Text::Hex(std::span<const uint8_t>(&c, 1));
    } else {
      out += static_cast<char>(c);
    }
  }
  if (name.size() > 64) out += "...";
  return out;
}
}  // namespace

// The message carries the printable form, while name_ keeps the name unchanged.
BadNameError::BadNameError(const std::string& name)
    : std::runtime_error("not a plain name: \"" + Printable(name) + "\""), name_(name) {}

StudyCache::StudyCache(fs::path dataDirectory) : root_(std::move(dataDirectory)) {}

// Throws at the first name that is not plain. An absent GUID or id is checked as an empty string.
void StudyCache::CheckNames(const DOs::TissueFileInfo& info) {
  const std::string guid = info.arStudyGUID.value_or("");
  if (!Platform::IsPlainName(guid)) throw BadNameError(guid);
  for (const auto& d : info.modelFileInfoList) {
    const std::string id = d.id.value_or("");
    if (!Platform::IsPlainName(id)) throw BadNameError(id);
  }
}

// Expects a checked GUID: joining an absolute path would replace root_ instead of extending it.
fs::path StudyCache::Directory(const std::string& guid) const {
  return root_ / guid;
}

// A lookup error counts as a missing file. With no ids the answer is true, even if the directory
// does not exist.
bool StudyCache::Contains(const std::string& guid, const std::vector<std::string>& ids) const {
  const fs::path dir = Directory(guid);
  std::error_code ec;
  for (const std::string& id : ids) {
    if (!fs::is_regular_file(dir / id, ec)) return false;
  }
  return true;
}

void StudyCache::Recreate(const std::string& guid) const {
  const fs::path dir = Directory(guid);
  // These overloads throw, so a directory that could not be emptied is not silently reused.
  fs::remove_all(dir);
  fs::create_directories(dir);
}

void StudyCache::Remove(const std::string& guid) const {
  std::error_code ec;
  // Best effort: the error code is dropped and a missing directory is fine.
  fs::remove_all(Directory(guid), ec);
}

void StudyCache::WriteWhole(const fs::path& dir, const std::string& name,
                            std::span<const uint8_t> bytes) {
  // A random name: clear of every descriptor id, and short whatever the id's length.
  const fs::path temp = dir / ("." + Text::NewGuid() + ".part");
  // In the same directory as the temporary file, which keeps the rename within one file system and
  // lets it replace an older file in one step.
  const fs::path target = dir / name;
  {
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.fd < 0) ThrowErrno("cannot create " + temp.string());
    size_t done = 0;
    // write may take fewer bytes than asked: after 4096 of 10000, the next call starts at 4096 and
    // asks for 5904. Empty input skips the loop and leaves an empty file.
    while (done < bytes.size()) {
      const ssize_t n = ::write(out.fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // unlink may overwrite errno, so the cause of the failure is kept across it.
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        ThrowErrno("cannot write " + temp.string());
      }
      done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so the final name does not become durable ahead of the content.
    if (::fsync(out.fd) != 0) {
      const int error = errno;
      ::unlink(temp.c_str());
      errno = error;
      ThrowErrno("cannot flush " + temp.string());
    }
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    ThrowErrno("cannot rename " + temp.string());
  }
  // The new name is durable once the directory entry is.
  Fd directory(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Best effort: the file is already in place, so a failure here is not reported.
  if (directory.fd >= 0) ::fsync(directory.fd);
}

ByteBuffer StudyCache::ReadWhole(const fs::path& file) {
  Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0)
    throw CacheReadError("cannot open " + file.string() + ": " +
                         std::generic_category().message(errno));
  struct stat st {};
  // Asks the open descriptor, not the path, so the check and the read concern the same file. A
  // directory can be opened read-only too, hence the regular-file test.
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw CacheReadError("not a readable file: " + file.string());
  ByteBuffer bytes;
  // Turns system errors into CacheReadError, so callers handle failed reads as one type; other
  // exceptions pass through.
  try {
    bytes = ByteBuffer::FromDescriptor(in.fd, file);
  } catch (const std::system_error& e) {
    throw CacheReadError(e.what());
  }
  // Catches a file that grew or shrank between the fstat and the end of the read.
  if (bytes.size() != static_cast<size_t>(st.st_size))
    throw CacheReadError("file changed size while read: " + file.string());
  return bytes;
}

}  // namespace Orvanta::Common
