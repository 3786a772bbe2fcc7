// The configuration program's dialog.
#pragma once

#include "app/display_modes.h"

enum class DialogResult { Ok, Cancelled, Failed };

// Shows the dialog and waits until the player presses OK (Enter) or Cancel (Escape, or closes
// the window). It offers the table's resolutions and refresh rates that this display can show,
// the display's default rate, and both colour depths, preselecting `current` (may be null) or
// else the display's own mode. On Ok, `chosen` holds the choice. Failed: no dialog could be
// shown (the reason is on standard error).
DialogResult showConfigDialog(const DisplaySettings* current, DisplaySettings& chosen);
