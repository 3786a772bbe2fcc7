// Scratch folders, files a test reads back, and the files a program under test opens. Test thread.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder of its own under /tmp ("/tmp/tarnavel_<name>_XXXXXX"; on Windows, in the user's
// temporary folder), removed with all it holds when this ends. enter() makes it the working
// directory until then, the way the game runs from the folder that holds its data/; the previous
// working directory comes back first.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  // False when the folder could not be made.
  bool made() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Makes the folder the working directory; false when it cannot.
  bool enter();

  // Leaves the folder in place at the end, for a person to look into.
  void keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // the working directory before enter(); empty when not entered
  bool keep_ = false;
};

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string readWhole(const std::filesystem::path& path);

// The lines of `text`, each without its newline. Inline, for the tests that link nothing else
// of this folder.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sees, through inotify (Linux only), which files are opened in a few folders (not their
// subfolders): by the test's own process or by a program it started.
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
