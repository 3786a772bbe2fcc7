#include "tests/support/files.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

ScratchFolder::ScratchFolder(const std::string& name) {
  std::string pattern = "/tmp/tarnavel_" + name + "_XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  if (!previous_.empty()) std::filesystem::current_path(previous_, error);
  if (error) {
    std::fprintf(stderr, "could not go back to %s: %s\n", previous_.c_str(),
                 error.message().c_str());
  }
  if (!made()) return;
  if (keep_) {
    std::printf("kept %s\n", path_.c_str());
  } else {
    std::filesystem::remove_all(path_, error);
  }
}

bool ScratchFolder::enter() {
  if (!made()) return false;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return false;
  std::filesystem::current_path(path_, error);
  if (error) return false;
  if (previous_.empty()) previous_ = here;
  return true;
}

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool OpenedFilesWatch::add(const std::filesystem::path& folder, const std::string& prefix) {
  if (fd_ < 0) fd_ = inotify_init1(IN_NONBLOCK);
  if (fd_ < 0) return false;
  const int watch = inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  if (watch < 0) return false;
  prefixes_[watch] = prefix;
  return true;
}

std::set<std::string> OpenedFilesWatch::opened() {
  std::set<std::string> names;
  if (fd_ < 0) return names;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0) names.insert(prefixes_[event->wd] + event->name);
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
