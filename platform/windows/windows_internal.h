// Internal to the Windows builds: what the services both of them link (windows/) offer the
// backend above them, with <windows.h> for their parts.
#pragma once

#include <windows.h>

namespace platform::win32 {

// Records the end of the Windows session (WM_ENDSESSION) as an ending the run takes down, as a
// console's close or Ctrl+C does (signals_win32.cpp). Main thread.
void sessionEnding();

}  // namespace platform::win32
