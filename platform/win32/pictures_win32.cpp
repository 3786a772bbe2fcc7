// The player's Pictures folder, as Windows knows it (FOLDERID_Pictures). picturesFolderFrom, the
// reading of a Linux desktop's user-dirs.dirs, has no meaning here and is not defined.
#include <string>

#include "platform/pictures.h"

#include <windows.h>
// After <windows.h>, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

namespace platform {

std::string picturesFolder() {
  std::string folder;
  PWSTR wide = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &wide))) {
    // In the code page the C library's and std::filesystem's narrow names are read in.
    const int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length > 1) {
      folder.resize(size_t(length));
      WideCharToMultiByte(CP_ACP, 0, wide, -1, &folder[0], length, nullptr, nullptr);
      folder.resize(size_t(length - 1));
    }
  }
  CoTaskMemFree(wide);
  if (folder.empty()) {
    // No known folder (a bare account): the profile's own Pictures.
    char profile[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folder = std::string(profile) + "\\Pictures";
  }
  return folder;
}

}  // namespace platform
