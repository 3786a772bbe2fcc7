// The glyphs the game writes on screen with: the characters game/font_metrics.h names, in DejaVu
// Sans Bold, rendered at build time into one texture (data/Font.bmp, white on black: the red
// channel is the coverage) and a text file of where each glyph lies and how far it moves the pen
// (data/Font.txt, in the lines game/font_metrics.h sets; the overlay, game/hud.cpp, reads both).
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/assets.h"

namespace assetgen {

// The atlas: FONT_ATLAS_WIDTH x FONT_ATLAS_HEIGHT pixels, glyphs FONT_PIXEL_HEIGHT high.
constexpr int FONT_ATLAS_WIDTH = 512;
constexpr int FONT_ATLAS_HEIGHT = 256;
constexpr int FONT_PIXEL_HEIGHT = 40;

// The two files, rendered from the TrueType font at `fontPath`. False, with `error` set, when
// the font cannot be read or its glyphs do not fit the atlas.
bool makeGlyphFiles(const std::string& fontPath, std::vector<AssetFile>& files, std::string& error);

// Finds DejaVu Sans Bold (or another sans-serif face, fonts::findSansFont) in the system's fonts
// and writes the two files under folder/data (which must exist). Returns false, with a message on
// standard error, when there is no such font or a file cannot be written.
bool writeGlyphAssets(const std::string& folder);

}  // namespace assetgen
