// Launching another program and waiting for it.
#pragma once

namespace platform {

struct LaunchedProgram {
  long id = 0;  // 0 while nothing is running
};

// Starts a program the way the desktop would "open" it, with no arguments, in the working
// directory. A relative name is looked for in the working directory, then beside the running
// program's executable; a name ending in ".exe" is also found without it. Only the verb "open"
// is known. False when nothing can be started. Main thread only.
bool launchProgram(const char* verb, const char* file, LaunchedProgram& program);

// Waits, without a time limit, until the program has ended. False when the wait itself fails.
// The program's exit code is not reported.
bool waitForProgram(LaunchedProgram& program);

// The CPU time the whole process has used so far, user and system, all its threads, in seconds.
// Never decreases; 0 when the system cannot tell. Any thread.
double processCpuSeconds();

}  // namespace platform
