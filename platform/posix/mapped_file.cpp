#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

MappedFile::MappedFile(const char* path) {
  if (path == nullptr) return;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const size_t size = static_cast<size_t>(info.st_size);
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping != MAP_FAILED) {
      data_ = static_cast<const uint8_t*>(mapping);
      size_ = size;
    }
  }
  // The mapping keeps the file's pages; the descriptor is no longer needed.
  ::close(fd);
}

void MappedFile::unmap(const uint8_t* data, size_t size) {
  ::munmap(const_cast<uint8_t*>(data), size);
}

std::string nativePath(const char* windowsName) {
  std::string path = windowsName != nullptr ? windowsName : "";
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace platform
