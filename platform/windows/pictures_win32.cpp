// The player's Pictures folder, as Windows knows it (FOLDERID_Pictures). Windows names it in
// UTF-16 and it stays so: the path is made from the wide name, never narrowed to the ANSI code
// page, which has no letters for a user name in another script. picturesFolderFrom, the reading
// of a Linux desktop's user-dirs.dirs, has no meaning here and is not defined.
#include <filesystem>

#include "platform/pictures.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

namespace platform {

std::filesystem::path picturesFolder() {
  std::filesystem::path folder;
  PWSTR wide = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &wide)) &&
      wide != nullptr) {
    folder = std::filesystem::path(wide);
  }
  CoTaskMemFree(wide);
  if (folder.empty()) {
    // No known folder (a bare account): the profile's own Pictures.
    wchar_t profile[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folder = std::filesystem::path(profile) / L"Pictures";
  }
  return folder;
}

}  // namespace platform
