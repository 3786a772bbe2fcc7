// POSIX program launching shared by both backends (and the mode guardian's start). Internal to
// platform/.
#pragma once

#include <string>

namespace platform::posix {

// Whether `path` names a regular file this process may execute.
bool isExecutable(const std::string& path);

// The folder of the running executable, without a trailing slash; empty when it cannot be read.
// POSIX has no call for it: each system's way is in its own folder
// (linux/executable_directory.cpp).
std::string executableDirectory();

// The path of the program a relative or absolute name refers to: for a name without a slash,
// the working directory first, then the directory of the running executable; a name ending in
// ".exe" is also tried without it. Only regular, executable files count. Empty when none.
std::string resolveProgram(const std::string& file);

// Starts the program at `path` with no arguments. False when it cannot be started.
bool spawnProgram(const std::string& path, long& processId);

// Waits for the process to end, retrying when a signal interrupts. False when the wait fails.
bool waitForProcess(long processId);

}  // namespace platform::posix
