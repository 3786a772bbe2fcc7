#include "game/font_metrics.h"

#include <cstdio>
#include <sstream>

namespace {

// "glyph" and "atlas" lines take these many numbers.
bool readNumbers(std::istringstream& words, float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!(words >> values[i])) return false;
  }
  std::string extra;
  return !(words >> extra);
}

}  // namespace

std::string formatFontMetrics(const FontMetrics& metrics) {
  // Boxes in atlas pixels counted from the top; offsets from the pen on the baseline, y down.
  std::string text =
      "# Glyphs of data/Font.bmp: atlas WIDTH HEIGHT PIXEL_HEIGHT ASCENT, then per character\n"
      "# glyph CODE X0 Y0 X1 Y1 XOFF YOFF XADVANCE (box in pixels from the atlas's top left)\n";
  char line[160];
  std::snprintf(line, sizeof line, "atlas %d %d %d %.3f\n", metrics.atlasWidth, metrics.atlasHeight,
                metrics.pixelHeight, double(metrics.ascent));
  text += line;
  for (int i = 0; i < FONT_CHARACTER_COUNT; ++i) {
    const Glyph& g = metrics.glyphs[i];
    std::snprintf(line, sizeof line, "glyph %d %d %d %d %d %.3f %.3f %.3f\n",
                  FONT_FIRST_CHARACTER + i, g.x0, g.y0, g.x1, g.y1, double(g.xOffset),
                  double(g.yOffset), double(g.advance));
    text += line;
  }
  return text;
}

bool parseFontMetrics(const std::string& text, FontMetrics& metrics, std::string& error) {
  FontMetrics read;
  bool seen[FONT_CHARACTER_COUNT] = {};
  bool atlasSeen = false;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb) || verb[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (verb == "atlas") {
      float v[4];
      if (!readNumbers(words, v, 4) || v[0] < 1 || v[0] > 4096 || v[1] < 1 || v[1] > 4096 ||
          v[2] < 1 || v[2] > 1024 || !(v[3] >= 0 && v[3] <= v[2] * 2)) {
        error = where + "expected \"atlas WIDTH HEIGHT PIXEL_HEIGHT ASCENT\"";
        return false;
      }
      read.atlasWidth = static_cast<int>(v[0]);
      read.atlasHeight = static_cast<int>(v[1]);
      read.pixelHeight = static_cast<int>(v[2]);
      read.ascent = v[3];
      atlasSeen = true;
    } else if (verb == "glyph") {
      float v[8];
      if (!atlasSeen) {
        error = where + "a glyph before the atlas line";
        return false;
      }
      if (!readNumbers(words, v, 8)) {
        error = where + "expected \"glyph CODE X0 Y0 X1 Y1 XOFF YOFF XADVANCE\"";
        return false;
      }
      const int code = static_cast<int>(v[0]);
      if (v[0] != static_cast<float>(code) || code < FONT_FIRST_CHARACTER ||
          code >= FONT_FIRST_CHARACTER + FONT_CHARACTER_COUNT) {
        error = where + "character code out of range " + std::to_string(FONT_FIRST_CHARACTER) +
                ".." + std::to_string(FONT_FIRST_CHARACTER + FONT_CHARACTER_COUNT - 1);
        return false;
      }
      Glyph g;
      g.x0 = static_cast<int>(v[1]);
      g.y0 = static_cast<int>(v[2]);
      g.x1 = static_cast<int>(v[3]);
      g.y1 = static_cast<int>(v[4]);
      g.xOffset = v[5];
      g.yOffset = v[6];
      g.advance = v[7];
      const float limit = static_cast<float>(read.pixelHeight) * 4;
      if (g.x0 < 0 || g.y0 < 0 || g.x1 < g.x0 || g.y1 < g.y0 || g.x1 > read.atlasWidth ||
          g.y1 > read.atlasHeight || !(g.xOffset > -limit && g.xOffset < limit) ||
          !(g.yOffset > -limit && g.yOffset < limit) || !(g.advance >= 0 && g.advance < limit)) {
        error = where + "glyph box outside the atlas or offsets out of range";
        return false;
      }
      read.glyphs[code - FONT_FIRST_CHARACTER] = g;
      seen[code - FONT_FIRST_CHARACTER] = true;
    } else {
      error = where + "unknown line \"" + verb + "\"";
      return false;
    }
  }
  if (!atlasSeen) {
    error = "no atlas line";
    return false;
  }
  for (int i = 0; i < FONT_CHARACTER_COUNT; ++i) {
    if (!seen[i]) {
      error = "no glyph for character " + std::to_string(FONT_FIRST_CHARACTER + i);
      return false;
    }
  }
  metrics = read;
  return true;
}
