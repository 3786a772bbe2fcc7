// The endings of a run that Linux delivers as SIGINT, SIGHUP and SIGTERM come on Windows as
// console control events (Ctrl+C and Ctrl+Break, the console window closed, the user logging off
// or the machine shutting down) and, to a program with windows, as WM_ENDSESSION. They are
// recorded under the same numbers, so the game takes its run down the same way.
#include <cstdio>

#include "platform/common/ending_signals.h"
#include "platform/signals.h"
#include "platform/window.h"

#include "platform/windows/accessibility_keys_win32.h"
#include "platform/windows/windows_internal.h"

namespace platform {
namespace {

// The numbers the game knows these endings by (the Linux signals').
constexpr int ENDING_HANGUP = 1;      // SIGHUP: the console window closed
constexpr int ENDING_INTERRUPT = 2;   // SIGINT: Ctrl+C, Ctrl+Break
constexpr int ENDING_TERMINATE = 15;  // SIGTERM: logging off, shutting down, the session ending

int endingOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return ENDING_INTERRUPT;
    case CTRL_CLOSE_EVENT: return ENDING_HANGUP;
    default: return ENDING_TERMINATE;
  }
}

// Records `ending` while the run defers its endings (common/ending_signals.cpp) and wakes the
// loop, which then sees it at once even when resting. False when the process is to end now.
bool recordIfDeferred(int ending) {
  if (!backend::recordEndingIfDeferred(ending)) return false;
  wakeMessageWait();
  return true;
}

// Runs on a thread Windows starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  // The player's accessibility shortcuts first: whatever follows, the process may end before
  // its exit would give them back.
  win32::restoreAccessibilityKeys();
  if (!recordIfDeferred(endingOf(event))) return FALSE;  // Windows' own handling: the end now
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // For the other events Windows ends the process as soon as this returns: give the run the
  // few seconds Windows allows to take itself down (endBySignal ends the process first).
  Sleep(4500);
  return TRUE;
}

}  // namespace

namespace win32 {

void sessionEnding() {
  restoreAccessibilityKeys();  // Windows may end the process before the run is taken down
  recordIfDeferred(ENDING_TERMINATE);
}

}  // namespace win32

void installSignalHandlers() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void endBySignal(int) {
  std::fflush(stdout);
  std::fflush(stderr);
  win32::restoreAccessibilityKeys();  // ExitProcess runs none of the C library's exit calls
  // The status Windows' own handling of these events gives a process.
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace platform
