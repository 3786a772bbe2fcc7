// POSIX program launching shared by both backends (and the mode guardian's start):
// launchProgram and waitForProgram are defined once here, and each backend says only whether
// their steps may succeed. Internal to platform/.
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

namespace platform::backend {

// Whether launchProgram may start a program now. The real machine always lets it try (and a
// program that cannot be started fails all the same); the headless backend can be told to
// refuse, so that the game's handling of a program that will not start is testable. Asked by
// launchProgram after it has cleared `program`, before it looks for the file.
bool programLaunchMayStart();

// Whether waitForProgram may report success. The program is waited for (and reaped) either
// way; the headless backend can be told to report a failed wait. Asked before the wait.
bool programWaitMaySucceed();

}  // namespace platform::backend
