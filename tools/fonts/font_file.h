// A TrueType font read from the system's fonts, ready for stb_truetype (whose declarations this
// header brings; the implementation is compiled once, in font_file.cpp).
#pragma once

#include <stb/stb_truetype.h>

#include <string>
#include <vector>

namespace fonts {

// A font file's bytes and stb_truetype's view of its first face. `info` points into `bytes`, so
// a FontFile is not copied once loaded.
struct FontFile {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};

  FontFile() = default;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
};

// The path of a sans-serif face that is installed: DejaVu Sans, else Noto Sans, Liberation Sans
// or FreeSans; with `bold`, the bold face of the first of these that has one, else a regular
// face. Empty when none is installed.
std::string findSansFont(bool bold);

// Reads the font file at `path` into `font`. False when it cannot be read or is no font
// stb_truetype understands.
bool loadFontFile(const std::string& path, FontFile& font);

}  // namespace fonts
