// The game's folders where the working directory is the game's and the player's folder at once:
// on Linux, whose installed launcher enters the player's folder with data/ linked there, and in
// the headless backend on every system, whose tests lay out a scratch working folder of their own.
#include "platform/folders.h"

namespace platform {

bool enterDataFolder(std::string&) { return true; }

std::filesystem::path settingsFile(const char* name) { return name != nullptr ? name : ""; }

}  // namespace platform
