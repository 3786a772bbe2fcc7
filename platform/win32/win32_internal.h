// Internal to the Win32 backend: what its parts share.
#pragma once

#include <windows.h>

namespace platform::win32 {

// The window that message boxes belong to: the game's most recent window while it exists, else
// null. Main thread.
HWND ownerWindow();

// Records the end of the Windows session (WM_ENDSESSION) as an ending the run takes down, as a
// console's close or Ctrl+C does (signals_win32.cpp). Main thread.
void sessionEnding();

// Text for GetLastError's code, without the trailing line break; "error N" when Windows has none.
const char* errorText(DWORD code, char* buffer, size_t size);

}  // namespace platform::win32
