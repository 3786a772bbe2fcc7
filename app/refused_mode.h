// Saying why a display mode was refused: the line the game writes to standard error (and its
// log) beside its "SHUTDOWN ERROR" box, and the explanation the box itself adds, so the player
// learns which mode was asked for, what the display offers at that size, and that the
// configuration program chooses another.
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

// What the box adds below its first line, for a player who has no terminal: the same mode and
// offer in sentences of their own, and the configuration program by the name the Start menu
// gives it, e.g. "The display does not offer 1024x768 at 85 Hz (32 bits).\nAt 1024x768 it
// offers 60 Hz, 75 Hz.\nChoose another mode with \"Tarnavel 3D display mode\" (config)."
std::string explainRefusedMode(const platform::DisplayMode& asked,
                               const std::vector<platform::DisplayMode>& offered);

// Writes describeRefusedMode for `asked` and what the display offers now to standard error and
// the log, and returns explainRefusedMode of the same, for the box. Main thread (it asks the
// display for its modes).
std::string reportRefusedMode(const platform::DisplayMode& asked);
