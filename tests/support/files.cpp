#include "tests/support/files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace testsupport {

#ifdef _WIN32
// Windows has no mkdtemp: a random name in the user's temporary folder, which create_directory
// makes only when no folder holds it yet.
ScratchFolder::ScratchFolder(const std::string& name) {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::filesystem::path candidate = temp / ("tarnavel_" + name + "_" + suffix);
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
    if (error) return;
  }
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
