/*
 * Makes and checks ids: NewGuid fills 16 bytes through RandomBytes and prints them with Hex,
 * giving 32 digits. RandomBytes asks getrandom first and turns to ReadUrandom when that call is
 * missing or forbidden. Other failures surface as exceptions, so no partly filled id is returned.
 */
#include "core/text/guid.h"

#include "core/text/hex.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace Orvanta::Text {
namespace {

// /dev/urandom for kernels or sandboxes without getrandom(2).
void ReadUrandom(uint8_t* out, size_t size) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open /dev/urandom");
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved before close, which may overwrite errno. End of file sets no errno, so it is
      // reported as EIO.
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), "read /dev/urandom");
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

void RandomBytes(uint8_t* out, size_t size) {
  // Either source may deliver fewer bytes than asked, so done tracks the filled prefix and the
  // fallback fills only the rest.
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::getrandom(out + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
      ReadUrandom(out + done, size - done);
      return;
    }
    if (n < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
    done += static_cast<size_t>(n);
  }
}

}  // namespace

std::string NewGuid() {
  uint8_t bytes[16];
  RandomBytes(bytes, sizeof bytes);
  return Hex(bytes);
}

bool IsGuid(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace Orvanta::Text
