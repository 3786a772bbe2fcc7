// Where the player keeps pictures: the folder the desktop names for them, as `xdg-user-dir
// PICTURES` gives it.
#pragma once

#include <string>

namespace platform {

// The pictures folder from the text of a user-dirs.dirs file (`dirsFile`, may be empty): its
// XDG_PICTURES_DIR line ("$HOME/..." or an absolute path, shell-quoted), else `environment`
// (the XDG_PICTURES_DIR variable, null when unset), else `home` + "/Pictures". "$HOME" and
// "${HOME}" expand to `home`. Any thread; touches nothing.
std::string picturesFolderFrom(const std::string& dirsFile, const char* environment,
                               const std::string& home);

// picturesFolderFrom with the player's own: $XDG_CONFIG_HOME/user-dirs.dirs (by default
// ~/.config/user-dirs.dirs), the environment and $HOME. Any thread.
std::string picturesFolder();

}  // namespace platform
