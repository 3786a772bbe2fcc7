// Whole files written through a temporary file and rename(2), which replaces the old name in one
// step on every POSIX file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace platform {

bool writeFileAtomically(const std::filesystem::path& file, const uint8_t* bytes, size_t size,
                         std::string& error) {
  const std::string path = file.string();
  std::string temporary = path + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private (0600); the settings are the player's to read like any other.
  fchmod(descriptor, 0644);
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(descriptor, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + temporary + ": " + std::strerror(errno);
      close(descriptor);
      unlink(temporary.c_str());
      return false;
    }
    written += size_t(n);
  }
  if (fsync(descriptor) != 0 || close(descriptor) != 0) {
    error = "cannot finish writing " + temporary + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
