// Internal to the Win32 backend: what its parts share.
#pragma once

#include "platform/windows/windows_internal.h"

namespace platform::win32 {

// The window that message boxes belong to: the game's most recent window while it exists, else
// null. Main thread.
HWND ownerWindow();

// The game's display mode while its full-screen window is away (it lost the focus): held means
// changeDisplayMode granted one that restoreDisplayMode has not given back. suspend gives the
// desktop its own mode back for the time being; resume sets the game's again (false when the
// display refuses it now). Both do nothing when no mode is held, or it is already so. Main thread.
bool displayModeHeld();
bool suspendDisplayMode();
bool resumeDisplayMode();

// Text for GetLastError's code, without the trailing line break; "error N" when Windows has none.
const char* errorText(DWORD code, char* buffer, size_t size);

}  // namespace platform::win32
