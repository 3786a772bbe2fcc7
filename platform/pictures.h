// Where the player keeps pictures: the folder the system names for them. On Windows that is the
// known Pictures folder; on Linux the desktop's, as `xdg-user-dir PICTURES` gives it. The folder
// is a std::filesystem::path, so a name in any script (a Windows user name outside the ANSI code
// page) reaches the file system as the system gave it.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The player's pictures folder (on Linux, picturesFolderFrom with the player's own
// $XDG_CONFIG_HOME/user-dirs.dirs, by default ~/.config/user-dirs.dirs, the environment and
// $HOME). Any thread.
std::filesystem::path picturesFolder();

// Linux only (linux/pictures_folder.cpp): Windows has no user-dirs.dirs, and its backend does
// not define this. The pictures folder from the text of a user-dirs.dirs file (`dirsFile`, may
// be empty): its XDG_PICTURES_DIR line ("$HOME/..." or an absolute path, shell-quoted), else
// `environment` (the XDG_PICTURES_DIR variable, null when unset), else `home` + "/Pictures".
// "$HOME" and "${HOME}" expand to `home`. Any thread; touches nothing.
std::string picturesFolderFrom(const std::string& dirsFile, const char* environment,
                               const std::string& home);

}  // namespace platform
