// The rule every system's endings of a run follow (platform/signals.h): while the run defers
// them, the first ending is recorded for the run to take itself down and end by it; otherwise
// the system ends the process at once in its own way. Each system's half delivers the endings
// and acts on that answer: signal handlers on POSIX (posix/signals.cpp), console control events
// and the session's end on Windows (windows/signals_win32.cpp). Internal to platform/.
#pragma once

namespace platform::backend {

// While endings are deferred: records `ending` (a signal's number) unless one is recorded
// already, and returns true. Otherwise records nothing and returns false: the caller ends the
// process now. Touches only lock-free atomics, so a signal handler may call it; any thread.
bool recordEndingIfDeferred(int ending);

}  // namespace platform::backend
