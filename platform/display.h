// The display mode: what the display offers, the game's full-screen mode and its restore.
#pragma once

#include <vector>

namespace platform {

struct DisplayMode {
  int width = 0;        // pixels
  int height = 0;       // pixels
  int colourBits = 0;   // bits per pixel
  int refreshRate = 0;  // Hz; 0 means whatever the display runs at (or does not report)
};

// Whether a requested mode can be served by a display offering `offered`: one of them has the
// requested resolution, and either the request's rate is 0, that offered mode reports no rate
// (0), or the rates are equal. A colour depth of 16 or 32 is served by the display's own depth.
bool displayOffersMode(const std::vector<DisplayMode>& offered, const DisplayMode& requested);

// The modes the main display offers, and the mode the desktop runs in. Main thread only.
std::vector<DisplayMode> availableDisplayModes();
bool desktopDisplayMode(DisplayMode& mode);

// Switches the main display to the mode for the game's full-screen window, and keeps it until
// restoreDisplayMode. False, with the display untouched, when the display does not offer it.
// While the mode is held, the desktop mode comes back on every way the process ends that the
// platform can catch (normal exit, fatal signals). Main thread only.
bool changeDisplayMode(const DisplayMode& mode);
// Puts the desktop's own mode back. True when nothing was held.
bool restoreDisplayMode();

// The refresh rate, in Hz, of the display the game's window is on now: the mode the game set, or
// the desktop's when it set none (or before its window exists: the main display's). 0 when the
// system cannot tell. Main thread only.
int displayRefreshRate();

}  // namespace platform
