#include "game/font_metrics.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// "glyph" and "atlas" lines take these many numbers.
bool readNumbers(std::istringstream& words, float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!(words >> values[i])) return false;
  }
  std::string extra;
  return !(words >> extra);
}

// What the lines read so far have given.
struct MetricsReading {
  FontMetrics metrics;
  bool atlasSeen = false;
  bool seen[FONT_CHARACTER_COUNT] = {};  // seen[code - FONT_FIRST_CHARACTER]: its glyph line
};

// The numbers of an "atlas WIDTH HEIGHT PIXEL_HEIGHT ASCENT" line into `reading`. What is wrong
// with them, or "".
std::string readAtlasLine(std::istringstream& words, MetricsReading& reading) {
  float v[4];
  if (!readNumbers(words, v, 4) || v[0] < 1 || v[0] > 4096 || v[1] < 1 || v[1] > 4096 || v[2] < 1 ||
      v[2] > 1024 || !(v[3] >= 0 && v[3] <= v[2] * 2)) {
    return "expected \"atlas WIDTH HEIGHT PIXEL_HEIGHT ASCENT\"";
  }
  FontMetrics& m = reading.metrics;
  m.atlasWidth = static_cast<int>(v[0]);
  m.atlasHeight = static_cast<int>(v[1]);
  m.pixelHeight = static_cast<int>(v[2]);
  m.ascent = v[3];
  reading.atlasSeen = true;
  return "";
}

// Whether a glyph's box lies in the atlas and its offsets and advance are within four times the
// glyphs' pixel height.
bool glyphFits(const Glyph& g, const FontMetrics& metrics) {
  const float limit = static_cast<float>(metrics.pixelHeight) * 4;
  return g.x0 >= 0 && g.y0 >= 0 && g.x1 >= g.x0 && g.y1 >= g.y0 && g.x1 <= metrics.atlasWidth &&
         g.y1 <= metrics.atlasHeight && g.xOffset > -limit && g.xOffset < limit &&
         g.yOffset > -limit && g.yOffset < limit && g.advance >= 0 && g.advance < limit;
}

// The numbers of a "glyph CODE X0 Y0 X1 Y1 XOFF YOFF XADVANCE" line, checked against the atlas
// line before it, into `reading`. What is wrong with them, or "".
std::string readGlyphLine(std::istringstream& words, MetricsReading& reading) {
  float v[8];
  if (!readNumbers(words, v, 8)) return "expected \"glyph CODE X0 Y0 X1 Y1 XOFF YOFF XADVANCE\"";
  const int code = static_cast<int>(v[0]);
  if (v[0] != static_cast<float>(code) || code < FONT_FIRST_CHARACTER ||
      code >= FONT_FIRST_CHARACTER + FONT_CHARACTER_COUNT) {
    return "character code out of range " + std::to_string(FONT_FIRST_CHARACTER) + ".." +
           std::to_string(FONT_FIRST_CHARACTER + FONT_CHARACTER_COUNT - 1);
  }
  Glyph g;
  g.x0 = static_cast<int>(v[1]);
  g.y0 = static_cast<int>(v[2]);
  g.x1 = static_cast<int>(v[3]);
  g.y1 = static_cast<int>(v[4]);
  g.xOffset = v[5];
  g.yOffset = v[6];
  g.advance = v[7];
  if (!glyphFits(g, reading.metrics)) return "glyph box outside the atlas or offsets out of range";
  reading.metrics.glyphs[code - FONT_FIRST_CHARACTER] = g;
  reading.seen[code - FONT_FIRST_CHARACTER] = true;
  return "";
}

// One line, after its first word `verb`, into `reading`. What is wrong with it, or "".
std::string readLine(const std::string& verb, std::istringstream& words, MetricsReading& reading) {
  if (verb == "atlas") return readAtlasLine(words, reading);
  if (verb == "glyph") {
    if (!reading.atlasSeen) return "a glyph before the atlas line";
    return readGlyphLine(words, reading);
  }
  return "unknown line \"" + verb + "\"";
}

// What a whole file read without a wrong line still lacks: the atlas line or a character's
// glyph. "" when nothing.
std::string missingPart(const MetricsReading& reading) {
  if (!reading.atlasSeen) return "no atlas line";
  for (int i = 0; i < FONT_CHARACTER_COUNT; ++i) {
    if (!reading.seen[i]) {
      return "no glyph for character " + std::to_string(FONT_FIRST_CHARACTER + i);
    }
  }
  return "";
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
  MetricsReading reading;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb) || verb[0] == '#') continue;
    const std::string problem = readLine(verb, words, reading);
    if (!problem.empty()) {
      error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  const std::string missing = missingPart(reading);
  if (!missing.empty()) {
    error = missing;
    return false;
  }
  metrics = reading.metrics;
  return true;
}
