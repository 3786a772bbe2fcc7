// The headless backend's log in the Windows build: in the working folder, beside the settings
// file (stand_in/working_folders.cpp), which the tests lay out in a scratch folder of their own.
#include "platform/folders.h"

namespace platform {

std::filesystem::path logFile() { return "tarnavel.log"; }

}  // namespace platform
