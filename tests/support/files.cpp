#include "tests/support/files.h"

#ifdef _WIN32
#include <process.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

#ifdef _WIN32
// Windows has no mkdtemp: the name is made of this process's id and a count of the folders it
// has made, so no live process can hold it. A folder of that name can only be a leftover of an
// earlier process that had the same id, and is cleared.
ScratchFolder::ScratchFolder(const std::string& name) {
  static std::atomic<unsigned> made{0};
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return;
  const std::filesystem::path folder = temp /
                                       ("tarnavel_" + name + "_" + std::to_string(_getpid()) + "_" +
                                        std::to_string(made.fetch_add(1)));
  std::filesystem::remove_all(folder, error);
  if (std::filesystem::create_directory(folder, error)) path_ = folder;
}
#else
ScratchFolder::ScratchFolder(const std::string& name) {
  std::string pattern = "/tmp/tarnavel_" + name + "_XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}
#endif

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  if (!previous_.empty()) std::filesystem::current_path(previous_, error);
  if (error) {
    std::fprintf(stderr, "could not go back to %s: %s\n", previous_.string().c_str(),
                 error.message().c_str());
  }
  if (!made()) return;
  if (keep_) {
    std::printf("kept %s\n", path_.string().c_str());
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

}  // namespace testsupport
