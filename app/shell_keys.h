// The keys the shell acts on itself, once per press, beside the key table the tick reads: the
// controls with a shell action in the table of controls (game/controls.h). P and Pause (a pad's
// Back arrives as Pause) pause and resume (the sound, which reads the pause, fades out and back
// in with it); M turns the sound off and on; F12 takes a screenshot.
#pragma once

#include <cstdint>

// Whether the shell acts on `virtualKey` itself. The tick never reads these keys, so their
// presses are not recorded for it: a pause key's own press is not a press made before the
// pause. Main thread: the window procedure.
bool isShellKey(uintptr_t virtualKey);

// A key went down that was not down before (not its auto-repeat): `virtualKey` is the
// WM_KEYDOWN's wParam. Main thread: the window procedure.
void onKeyPress(uintptr_t virtualKey);
