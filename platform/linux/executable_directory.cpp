// Where the running executable is, the Linux way: the kernel's /proc/self/exe link.
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix/process_posix.h"

namespace platform::posix {

std::string executableDirectory() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  const std::string path(buffer.data(), size_t(length));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace platform::posix
