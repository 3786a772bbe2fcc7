/*
 * Prepares the working folder and models for the offscreen scene tools. enter changes the working
 * folder so the game's "data/..." paths reach the given folder, through a temporary folder with a
 * link when the folder has another name. The destructor removes that link and folder.
 */
#include "tools/snapshot/scene_setup.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/scene.h"

namespace scenetools {

namespace {

bool change(const std::string& to, const char* tool) {
  if (chdir(to.c_str()) == 0) return true;
  std::fprintf(stderr, "%s: cannot enter %s: %s\n", tool, to.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

DataFolder::~DataFolder() {
  // Empty when enter went to the folder's parent or failed before making a scratch folder.
  if (scratch_.empty()) return;
  // The link goes first, because rmdir removes only an empty folder.
  unlink((scratch_ + "/data").c_str());
  rmdir(scratch_.c_str());
}

bool DataFolder::enter(const std::string& folder, const char* tool) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "%s: %s is not a folder (generate data/ with the build first)\n", tool,
                 folder.c_str());
    return false;
  }
  char real[PATH_MAX];
  // Resolving links and relative parts first lets the name check below see the real last
  // component.
  if (realpath(folder.c_str(), real) == nullptr) {
    std::fprintf(stderr, "%s: cannot resolve %s: %s\n", tool, folder.c_str(), std::strerror(errno));
    return false;
  }
  const std::string path = real;
  const size_t slash = path.rfind('/');
  // Example: "/home/u/data" enters "/home/u"; "/data" enters "/".
  if (path.compare(slash + 1, std::string::npos, "data") == 0) {
    return change(slash == 0 ? "/" : path.substr(0, slash), tool);
  }
  char pattern[] = "/tmp/scene_data_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::fprintf(stderr, "%s: cannot make a scratch folder: %s\n", tool, std::strerror(errno));
    return false;
  }
  scratch_ = pattern;
  // scratch_ is already set, so even when linking fails the destructor still removes the empty
  // scratch folder.
  if (symlink(path.c_str(), (scratch_ + "/data").c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot link %s: %s\n", tool, path.c_str(), std::strerror(errno));
    return false;
  }
  return change(scratch_, tool);
}

bool loadSceneModels(const char* tool) {
  const SceneModel* failed = ::loadSceneModels();
  if (failed == nullptr) return true;
  std::fprintf(stderr, "%s: cannot load %s\n", tool, failed->fileName);
  return false;
}

std::string absolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  // If the current folder cannot be read, the path is returned unchanged.
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

}  // namespace scenetools
