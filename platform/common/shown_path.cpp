// Paths as the game's lines of text name them.
#include <exception>
#include <system_error>

#include "platform/folders.h"

namespace platform {

std::string shownPath(const std::filesystem::path& path) {
  try {
    return path.string();  // UTF-8 from the wide names of Windows, the bytes themselves on Linux
  } catch (const std::exception&) {
    return "(a name that cannot be shown)";
  }
}

std::string shownSettingsFile(const char* name) {
  const std::filesystem::path file = settingsFile(name);
  std::error_code ignored;
  const std::filesystem::path whole = std::filesystem::absolute(file, ignored);
  return shownPath(whole.empty() ? file : whole);
}

}  // namespace platform
