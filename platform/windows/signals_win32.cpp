// The endings of a run that Linux delivers as SIGINT, SIGHUP and SIGTERM come on Windows as
// console control events (Ctrl+C and Ctrl+Break, the console window closed, the user logging off
// or the machine shutting down) and, to a program with windows, as WM_ENDSESSION. They are
// recorded under the same numbers, so the game takes its run down the same way.
#include <atomic>
#include <cstdio>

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

std::atomic<int> recordedEnding{0};
std::atomic<bool> deferring{false};

int endingOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return ENDING_INTERRUPT;
    case CTRL_CLOSE_EVENT: return ENDING_HANGUP;
    default: return ENDING_TERMINATE;
  }
}

void record(int ending) {
  int none = 0;
  recordedEnding.compare_exchange_strong(none, ending);
  wakeMessageWait();  // a resting loop sees it at once
}

// Runs on a thread Windows starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  // The player's accessibility shortcuts first: whatever follows, the process may end before
  // its exit would give them back.
  win32::restoreAccessibilityKeys();
  if (!deferring.load()) return FALSE;  // Windows' own handling: the process ends now
  record(endingOf(event));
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
  if (deferring.load()) record(ENDING_TERMINATE);
}

}  // namespace win32

void installSignalHandlers() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void deferEndingSignals(bool defer) {
  deferring.store(defer);
  // An ending recorded while deferring and not acted on still ends the process.
  if (!defer) {
    const int pending = recordedEnding.load();
    if (pending != 0) endBySignal(pending);
  }
}

int endingSignal() { return recordedEnding.load(); }

void endBySignal(int) {
  std::fflush(stdout);
  std::fflush(stderr);
  win32::restoreAccessibilityKeys();  // ExitProcess runs none of the C library's exit calls
  // The status Windows' own handling of these events gives a process.
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace platform
