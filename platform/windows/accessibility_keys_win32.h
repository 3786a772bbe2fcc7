// Internal to the Windows builds: Windows' accessibility shortcuts kept quiet while the game has
// the focus. Shift is the game's brake: five presses of Shift call up Sticky Keys' prompt, and
// right Shift held for eight seconds Filter Keys', either of which takes the focus in the middle
// of a run (Num Lock held calls up Toggle Keys' the same way). As Microsoft's guidance for games
// has it ("Disabling Shortcut Keys in Games"), the game saves the player's settings of the three
// at the first use, clears the shortcut of each feature the player does not use while the game
// has the focus, and gives back exactly what it saved when the focus goes and however the game
// ends. A feature the player has switched on is left alone, shortcut and all. The changes are
// made for the session only, never written to the player's profile: should the process die
// before it gives them back, the next logon has the player's own settings.
#pragma once

#include <windows.h>

namespace platform::win32 {

// What the accessibility code calls: SystemParametersInfo (tests record and answer the calls
// this way, as the pad code's tests replace XInput).
struct AccessibilityFunctions {
  BOOL(WINAPI* systemParametersInfo)(UINT action, UINT param, void* data, UINT winIni) = nullptr;
};

// Replaces SystemParametersInfo (null: the system's again) and forgets what was saved, without
// giving anything back. Tests only; main thread.
void useAccessibilityFunctions(const AccessibilityFunctions& functions);

// The game's window gained the focus (full screen or in a window): the first call saves the
// player's STICKYKEYS, FILTERKEYS and TOGGLEKEYS and has the giving back run at the process's
// exit too; each call clears the shortcut flags of those whose feature is off. Main thread.
void quietAccessibilityKeys();

// Gives back the settings saved, each only when quietAccessibilityKeys changed it and not since
// given back: a second call does nothing. The focus lost, the window destroyed, every ending of
// the game (the process's exit, the session's end, a console's close or Ctrl+C). Any thread:
// the console's events come on a thread of their own.
void restoreAccessibilityKeys();

}  // namespace platform::win32
