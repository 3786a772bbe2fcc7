// Text over the frame: the line of keys while the skier stands at the start, and the pause
// overlay (the scene dimmed, "Paused" and the keys to go on or end). Drawn with OpenGL 1.1
// from a glyph texture the asset generator renders (data/Font.bmp and data/Font.txt), sized
// from the viewport so that it scales with the window. Main thread, context current.
#pragma once

#include <string>

// Loads data/Font.txt and data/Font.bmp (below the working folder) and makes the glyph
// texture. False, with `error` saying what is wrong, when either cannot be read; no text is
// drawn then. Main thread, context current; once per context.
bool loadHudFont(std::string& error);

// What the overlay shows over one frame.
struct HudView {
  bool atStart = false;  // the skier stands at the start: the line of keys at the bottom
  bool paused = false;   // the pause overlay
};

// Draws `view` over the picture in the back buffer, in the current viewport; leaves the GL
// state and matrices as it found them. Draws nothing when there is nothing to show or no font
// was loaded. Main thread, context current, after the scene is drawn.
void drawHud(const HudView& view);

// The texts, for the tests and the README.
extern const std::string START_HINT_TEXT;  // from the table of controls (game/controls.h)
extern const char* const PAUSED_TITLE_TEXT;
extern const std::string PAUSED_KEYS_TEXT;  // likewise
