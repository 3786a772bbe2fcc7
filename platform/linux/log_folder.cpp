// The game's log on Linux: in the player's state folder, as the XDG base directory rules name
// it ($XDG_STATE_HOME, else ~/.local/state), where programs keep what they write about
// themselves that a player may want to read but need not keep.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/folders.h"

namespace platform {
namespace {

// The player's home: $HOME, else the password database's entry; empty when neither says.
std::filesystem::path homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
    return entry->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path logFile() {
  // A relative value is to be ignored, as the rules say: it would depend on where the game runs.
  const char* state = std::getenv("XDG_STATE_HOME");
  std::filesystem::path folder;
  if (state != nullptr && state[0] == '/') {
    folder = state;
  } else {
    const std::filesystem::path home = homeFolder();
    if (home.empty()) return {};
    folder = home / ".local" / "state";
  }
  return folder / "tarnavel" / "tarnavel.log";
}

}  // namespace platform
