// The glyphs of the on-screen text and data/Font.txt, the file that says where each lies in the
// glyph texture data/Font.bmp and how it stands on the pen. The asset generator writes the file
// (formatFontMetrics) and the overlay reads it (parseFontMetrics): the character range and the
// file's lines are set here for both. No OpenGL.
#pragma once

#include <string>

// The characters that have a glyph: ' ' .. '~'. The overlay draws any other as '?'.
constexpr int FONT_FIRST_CHARACTER = 32;
constexpr int FONT_CHARACTER_COUNT = 95;

// Where one character lies in the atlas (pixels from its top left) and how it stands on the pen:
// the box's offset from the pen on the baseline (y down) and how far the pen then moves.
struct Glyph {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float xOffset = 0, yOffset = 0, advance = 0;
};

// The contents of data/Font.txt.
struct FontMetrics {
  int atlasWidth = 0;
  int atlasHeight = 0;
  int pixelHeight = 0;                 // the glyphs' height as rendered
  float ascent = 0;                    // baseline below the top of a line, in atlas pixels
  Glyph glyphs[FONT_CHARACTER_COUNT];  // glyphs[code - FONT_FIRST_CHARACTER]
};

// The text of data/Font.txt for `metrics`: two '#' comment lines, "atlas W H PIXEL_HEIGHT
// ASCENT", then one "glyph CODE X0 Y0 X1 Y1 XOFF YOFF XADVANCE" line for each character, the
// fractions to three places. Any thread.
std::string formatFontMetrics(const FontMetrics& metrics);

// Reads that text back. '#' lines are comments. A missing character, a box outside the atlas or
// a malformed line gives false with `error` naming the line. Any thread.
bool parseFontMetrics(const std::string& text, FontMetrics& metrics, std::string& error);
