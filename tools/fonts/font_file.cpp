/*
 * Compiles stb_truetype's implementation once, with its warnings silenced, and offers two steps:
 * findSansFont finds an installed sans face, and loadFontFile reads its bytes for stb_truetype.
 */
#include "tools/fonts/font_file.h"

#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace fonts {

std::string findSansFont(bool bold) {
  const char* regular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/freefont/FreeSans.ttf"};
  const char* heavy[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                         "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
                         "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
                         "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"};
  if (bold) {
    for (const char* path : heavy) {
      // A path counts as installed when it opens for reading; whether it is really a font is
      // checked only by loadFontFile.
      if (std::ifstream(path).good()) return path;
    }
  }
  // A regular face stands in for a missing bold one.
  for (const char* path : regular) {
    if (std::ifstream(path).good()) return path;
  }
  return std::string();
}

bool loadFontFile(const std::string& path, FontFile& font) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  font.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // An empty file is refused before stb_truetype is given a zero-length buffer.
  if (font.bytes.empty()) return false;
  // Index 0 picks the first face, also in a font collection; a negative offset means no face was
  // found.
  const int offset = stbtt_GetFontOffsetForIndex(font.bytes.data(), 0);
  // info keeps pointers into bytes, so bytes must stay unchanged while info is in use.
  return offset >= 0 && stbtt_InitFont(&font.info, font.bytes.data(), offset) != 0;
}

}  // namespace fonts
