// Which files are opened in a folder, through Linux's inotify.
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/support/files.h"

namespace testsupport {

bool OpenedFilesWatch::add(const std::filesystem::path& folder, const std::string& prefix) {
  // One non-blocking descriptor, made on the first add, serves every folder, so opened() can drain
  // it.
  if (fd_ < 0) fd_ = inotify_init1(IN_NONBLOCK);
  if (fd_ < 0) return false;
  const int watch = inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  if (watch < 0) return false;
  // Each watch maps to its prefix, so names from different folders stay apart.
  prefixes_[watch] = prefix;
  return true;
}

std::set<std::string> OpenedFilesWatch::opened() {
  std::set<std::string> names;
  if (fd_ < 0) return names;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    // With no events left the non-blocking read fails, ending the drain.
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0) names.insert(prefixes_[event->wd] + event->name);
      // Each event is followed by len bytes of name; the next starts after both.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return names;
}

void OpenedFilesWatch::stop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  prefixes_.clear();
}

}  // namespace testsupport
