// How the process meets signals. Handlers only do async-signal-safe work: they set a flag, tell
// the display-mode guardian, or put the default action back and raise the signal again. Whatever
// must happen once the process is gone (the desktop's display mode) is the guardian's job
// (platform/posix/mode_guardian.h), since no handler runs on SIGKILL.
#pragma once

namespace platform {

// Installs the handlers. Main thread, first thing in the program, before any other thread
// starts and before SDL is initialised (SDL then leaves SIGINT and SIGTERM to us).
//  - SIGTERM, SIGINT, SIGHUP end the process at once with their default action, except while
//    deferEndingSignals(true) holds: then the signal is only recorded (endingSignal) and the
//    program ends its run itself and calls endBySignal.
//  - SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT tell the guardian and end the process with the
//    signal's default action, so the exit status and any core dump are the usual ones.
void installSignalHandlers();

// While true, an ending signal is recorded instead of ending the process: the run has a display
// mode, a window and a timer to take down first. Main thread.
void deferEndingSignals(bool defer);

// The first ending signal recorded (SIGTERM, SIGINT or SIGHUP), 0 while none. Any thread.
int endingSignal();

// Ends the process as `signalNumber` would have with its default action (the status a shell
// reads as 128 + N), after the caller has released everything. Standard output is flushed
// first. Main thread.
[[noreturn]] void endBySignal(int signalNumber);

}  // namespace platform
