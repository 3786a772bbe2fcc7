/*
 * Renders a TrueType font's characters into one grey atlas image and a text file of glyph boxes
 * and pen moves, then writes both. makeGlyphFiles loads the font, bakes the glyphs with
 * stb_truetype, flips the atlas into bottom-row-first RGB for the BMP writer and formats the
 * metrics. It appends Font.bmp and then Font.txt to `files` only after the bake succeeds, and sets
 * `error` on the two failures. writeGlyphAssets finds the font, builds both files in memory and
 * only then writes them.
 */
#include "tools/assetgen/glyphs.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "game/font_metrics.h"
#include "tools/fonts/font_file.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/byte_writer.h"

namespace assetgen {

bool makeGlyphFiles(const std::string& fontPath, std::vector<AssetFile>& files,
                    std::string& error) {
  fonts::FontFile font;
  if (!fonts::loadFontFile(fontPath, font)) {
    error = "cannot read the font " + fontPath;
    return false;
  }
  const stbtt_fontinfo& info = font.info;
  int ascent = 0, descent = 0, gap = 0;
  // The vertical metrics come back in font units; only the ascent is kept, scaled to pixels below.
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, float(FONT_PIXEL_HEIGHT));

  std::vector<unsigned char> coverage(size_t{FONT_ATLAS_WIDTH} * FONT_ATLAS_HEIGHT);
  stbtt_bakedchar glyphs[FONT_CHARACTER_COUNT];
  // The bake returns the first unused atlas row when every glyph fits, and zero or a negative
  // count when they do not, so anything not above zero means the atlas is too small.
  if (stbtt_BakeFontBitmap(font.bytes.data(), 0, float(FONT_PIXEL_HEIGHT), coverage.data(),
                           FONT_ATLAS_WIDTH, FONT_ATLAS_HEIGHT, FONT_FIRST_CHARACTER,
                           FONT_CHARACTER_COUNT, glyphs) <= 0) {
    error = "the glyphs of " + fontPath + " do not fit a " + std::to_string(FONT_ATLAS_WIDTH) +
            "x" + std::to_string(FONT_ATLAS_HEIGHT) + " atlas";
    return false;
  }

  // The atlas as an RgbImage lays it out: bottom row first, every channel the coverage.
  std::vector<uint8_t> rgb(coverage.size() * 3);
  for (int y = 0; y < FONT_ATLAS_HEIGHT; ++y) {
    // The baked bitmap is top row first; output row y reads source row FONT_ATLAS_HEIGHT - 1 - y,
    // so with 256 rows output row 0 takes source row 255.
    const unsigned char* row = &coverage[size_t(FONT_ATLAS_HEIGHT - 1 - y) * FONT_ATLAS_WIDTH];
    for (int x = 0; x < FONT_ATLAS_WIDTH; ++x) {
      uint8_t* pixel = &rgb[(size_t(y) * FONT_ATLAS_WIDTH + x) * 3];
      pixel[0] = pixel[1] = pixel[2] = row[x];
    }
  }
  files.push_back(
      {"data/Font.bmp", writers::encodeBmp24(FONT_ATLAS_WIDTH, FONT_ATLAS_HEIGHT, rgb.data())});

  // Boxes in atlas pixels counted from the top; offsets from the pen on the baseline, y down.
  FontMetrics metrics;
  metrics.atlasWidth = FONT_ATLAS_WIDTH;
  metrics.atlasHeight = FONT_ATLAS_HEIGHT;
  metrics.pixelHeight = FONT_PIXEL_HEIGHT;
  // Font units times the scale for a 40-pixel height give the ascent in the same pixels as the
  // glyph boxes and offsets.
  metrics.ascent = float(ascent) * scale;
  for (int i = 0; i < FONT_CHARACTER_COUNT; ++i) {
    const stbtt_bakedchar& baked = glyphs[i];
    // Boxes, offsets and advance are copied unchanged from the bake, so the metrics keep its
    // top-origin, y-down conventions.
    metrics.glyphs[i] = {baked.x0,   baked.y0,   baked.x1,      baked.y1,
                         baked.xoff, baked.yoff, baked.xadvance};
  }
  const std::string text = formatFontMetrics(metrics);
  files.push_back({"data/Font.txt", std::vector<uint8_t>(text.begin(), text.end())});
  return true;
}

bool writeGlyphAssets(const std::string& folder) {
  const std::string font = fonts::findSansFont(true);
  // An empty path from findSansFont means no usable font was found.
  if (font.empty()) {
    std::fprintf(stderr,
                 "assetgen: no sans-serif TrueType font is installed (DejaVu Sans is in the "
                 "package fonts-dejavu-core)\n");
    return false;
  }
  std::vector<AssetFile> files;
  std::string error;
  if (!makeGlyphFiles(font, files, error)) {
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return false;
  }
  // Both files are built before either is written, so a font that cannot be read or baked writes
  // nothing.
  for (const AssetFile& f : files) {
    const std::string path = folder + "/" + f.path;
    if (!writers::writeFileBytes(path, f.bytes)) {
      std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace assetgen
