// Text over the frame: the line of keys while the skier stands at the start, and the pause
// overlay (the scene dimmed, "Paused" and the keys to go on or end). Drawn with OpenGL 1.1
// from a glyph texture the asset generator renders (data/Font.bmp and data/Font.txt), sized
// from the viewport so that it scales with the window. Main thread, context current.
#pragma once

#include <string>

// Where one character lies in the atlas (pixels from its top left) and how it stands on the pen:
// the box's offset from the pen on the baseline (y down) and how far the pen then moves.
struct Glyph {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float xOffset = 0, yOffset = 0, advance = 0;
};

constexpr int HUD_FIRST_CHARACTER = 32;
constexpr int HUD_CHARACTER_COUNT = 95;  // ' ' .. '~'; others are drawn as '?'

// The contents of data/Font.txt.
struct FontMetrics {
  int atlasWidth = 0;
  int atlasHeight = 0;
  int pixelHeight = 0;  // the glyphs' height as rendered
  float ascent = 0;     // baseline below the top of a line, in atlas pixels
  Glyph glyphs[HUD_CHARACTER_COUNT];
};

// Reads the text of data/Font.txt: "atlas W H PIXEL_HEIGHT ASCENT" and one
// "glyph CODE X0 Y0 X1 Y1 XOFF YOFF XADVANCE" line for each of the 95 characters; '#' lines
// are comments. A missing character, a box outside the atlas or a malformed line gives false
// with `error` naming the line. Any thread.
bool parseFontMetrics(const std::string& text, FontMetrics& metrics, std::string& error);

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
extern const char* const START_HINT_TEXT;
extern const char* const PAUSED_TITLE_TEXT;
extern const char* const PAUSED_KEYS_TEXT;
