// Files a test reads back, and the files a program under test opens. Test thread.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace testsupport {

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string readWhole(const std::filesystem::path& path);

// Sees, through inotify, which files are opened in a few folders (not their subfolders): by
// the test's own process or by a program it started.
class OpenedFilesWatch {
 public:
  OpenedFilesWatch() = default;
  OpenedFilesWatch(const OpenedFilesWatch&) = delete;
  OpenedFilesWatch& operator=(const OpenedFilesWatch&) = delete;
  ~OpenedFilesWatch() { stop(); }

  // Starts watching `folder`; its files are named with `prefix` in front ("data/" gives
  // "data/Tree1.ms3d"). False when inotify refuses.
  bool add(const std::filesystem::path& folder, const std::string& prefix = "");

  // The names of the files opened since the watch began or since the last call; never waits.
  std::set<std::string> opened();

  // Ends every watch; add() starts afresh.
  void stop();

 private:
  int fd_ = -1;
  std::map<int, std::string> prefixes_;  // by watch descriptor
};

}  // namespace testsupport
