// The keys the shell acts on itself, once per press, beside the key table the tick reads:
// P and Pause (a pad's Back arrives as Pause) pause and resume (the sound, which reads the
// pause, fades out and back in with it); M turns the sound off and on; F12 takes a screenshot.
#pragma once

#include <cstdint>

#include "platform/virtual_keys.h"

// The letter keys the shell acts on (their virtual-key codes are their capitals').
constexpr uintptr_t KEY_P = platform::VK_A + ('P' - 'A');      // pause and resume
constexpr uintptr_t KEY_SOUND = platform::VK_A + ('M' - 'A');  // sound off and on
constexpr uintptr_t KEY_F12 = platform::VK_F1 + 11;            // screenshot

// Whether the shell acts on `virtualKey` itself (P, Pause, M, F12). The tick never reads these
// keys, so their presses are not recorded for it: a pause key's own press is not a press made
// before the pause. Main thread: the window procedure.
bool isShellKey(uintptr_t virtualKey);

// A key went down that was not down before (not its auto-repeat): `virtualKey` is the
// WM_KEYDOWN's wParam. Main thread: the window procedure.
void onKeyPress(uintptr_t virtualKey);
