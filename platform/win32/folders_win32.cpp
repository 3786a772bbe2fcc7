// The game's folders on Windows: its data beside the .exe, the player's settings in the local
// application data folder (FOLDERID_LocalAppData), which Windows gives each user and which an
// installed game, in Program Files or the user's programs folder, may write where its own folder
// may not be. Both names stay UTF-16, as Windows gives them: never narrowed to the ANSI code page.
#include <string>
#include <vector>

#include "platform/folders.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

namespace platform {
namespace {

// The folder that holds the running .exe; empty when Windows does not say.
std::wstring executableFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      const std::wstring full(path.data(), length);
      const size_t separator = full.find_last_of(L"\\/");
      return separator == std::wstring::npos ? std::wstring() : full.substr(0, separator);
    }
    path.resize(path.size() * 2);  // a long path: ask again with room for it
  }
}

}  // namespace

bool enterDataFolder(std::string& error) {
  const std::wstring folder = executableFolder();
  if (folder.empty()) {
    error = "Windows does not say where tarnavel.exe is";
    return false;
  }
  if (!SetCurrentDirectoryW(folder.c_str())) {
    error = "cannot enter " + shownPath(folder) + ", the game's folder (error " +
            std::to_string(GetLastError()) + ")";
    return false;
  }
  return true;
}

std::filesystem::path settingsFile(const char* name) {
  const std::filesystem::path file = name != nullptr ? name : "";
  std::filesystem::path folder;
  PWSTR wide = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide)) &&
      wide != nullptr) {
    folder = std::filesystem::path(wide);
  }
  CoTaskMemFree(wide);
  return folder.empty() ? file : folder / L"Tarnavel" / file;
}

std::filesystem::path logFile() { return settingsFile("tarnavel.log"); }

}  // namespace platform
