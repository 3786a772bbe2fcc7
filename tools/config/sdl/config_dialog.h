// The configuration program's dialog on Linux, drawn with SDL2.
#pragma once

#include "app/display_modes.h"
#include "app/frame_pace.h"

enum class DialogResult { Ok, Cancelled, Failed };

// The dialog window's title, "Tarnavel 3D – Display settings" (UTF-8, with an en dash), or with a
// plain hyphen when `utf8Characters` is false: SDL's X11 backend converts the title through the
// C library's character set, which then cannot hold the dash.
const char* configDialogTitle(bool utf8Characters);

// Makes the C library's character set UTF-8 for the window title (LC_CTYPE only, so numbers
// still print as in the "C" locale): the player's own locale when it is UTF-8, else the C
// library's built-in C.UTF-8. False when neither is available. Once, before SDL opens the
// display.
bool useUtf8Characters();

// Shows the dialog and waits until the player presses OK (Enter) or Cancel (Escape, or closes
// the window). It offers the table's resolutions and refresh rates that this display can show,
// the display's default rate, and both colour depths, preselecting `current` (may be null) or
// else the display's own mode; and the frame rates, preselecting `currentPace` (the options
// file's). On Ok, `chosen` and `chosenPace` hold the choice. Failed: no dialog could be shown
// (the reason is on standard error).
DialogResult showConfigDialog(const DisplaySettings* current, const FramePace& currentPace,
                              DisplaySettings& chosen, FramePace& chosenPace);
