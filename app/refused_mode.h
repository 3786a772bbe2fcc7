// Saying why a display mode was refused: the one line the game writes to standard error beside
// its "SHUTDOWN ERROR" box, so the player learns which mode was asked for, what the display
// offers at that size, and that the configuration program chooses another.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"

// The line, without its newline, e.g. "Tarnavel 3D: the display does not offer 1024x768 at
// 85 Hz (32 bits); at 1024x768 it offers 60 Hz, 75 Hz. Run config to choose another mode."
// `offered` is what the display offers (any order, repeats allowed). A rate of 0 asked for is
// the display's own rate; an offered rate of 0 is one the display does not report.
std::string describeRefusedMode(const platform::DisplayMode& asked,
                                const std::vector<platform::DisplayMode>& offered);

// Writes describeRefusedMode for `asked` and what the display offers now to standard error.
// Main thread (it asks the display for its modes).
void reportRefusedMode(const platform::DisplayMode& asked);
