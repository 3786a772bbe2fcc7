/*
 * Draws Latin-1 text for the dialog from a single baked glyph atlas. The constructor uses
 * stb_truetype to rasterise characters 32 to 255 into a 512×512 coverage bitmap and keeps their
 * metrics in Glyphs. It then turns the bitmap into a white texture whose alpha is the coverage.
 * width() and draw() both map UTF-8 to Latin-1 codes and walk those metrics, and draw() tints the
 * texture through colour and alpha modulation. If texture creation fails, texture_ stays null, so
 * ok() is false and draw() does nothing.
 */
#include "tools/config/sdl/text_renderer.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "tools/fonts/font_file.h"

namespace {

constexpr int FIRST_CHARACTER = 32;
constexpr int CHARACTER_COUNT = 224;  // 32..255: ASCII and Latin-1
constexpr int ATLAS_SIZE = 512;

// The Latin-1 code of each UTF-8 character; '?' for anything beyond.
std::vector<int> latin1(const std::string& text) {
  std::vector<int> codes;
  // Two-byte sequences decode to their code point, and longer or broken ones become a single '?'.
  // For example, bytes 0xC3 0xA9 give (0x03 << 6) | 0x29 = 233, while a three-byte character takes
  // the last branch and its continuation bytes are skipped.
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      codes.push_back(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      const int code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      codes.push_back(code < 256 ? code : '?');
      i += 2;
    } else {
      codes.push_back('?');
      ++i;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return codes;
}

}  // namespace

struct TextRenderer::Glyphs {
  stbtt_bakedchar characters[CHARACTER_COUNT];
};

TextRenderer::TextRenderer(SDL_Renderer* renderer, const std::string& fontPath, float pixelHeight)
    : renderer_(renderer), pixelHeight_(pixelHeight), glyphs_(std::make_unique<Glyphs>()) {
  fonts::FontFile font;
  if (!fonts::loadFontFile(fontPath, font)) return;
  const stbtt_fontinfo& info = font.info;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // ascent_ lets draw() move the pen from the top of the line down to the baseline that the baked
  // quads are measured from.
  ascent_ = float(ascent) * stbtt_ScaleForPixelHeight(&info, pixelHeight);

  std::vector<unsigned char> coverage(size_t{ATLAS_SIZE} * ATLAS_SIZE);
  if (stbtt_BakeFontBitmap(font.bytes.data(), 0, pixelHeight, coverage.data(), ATLAS_SIZE,
                           ATLAS_SIZE, FIRST_CHARACTER, CHARACTER_COUNT,
                           glyphs_->characters) == 0) {
    return;
  }
  std::vector<Uint32> pixels(coverage.size());
  // RGBA8888 keeps red in the top byte, so each pixel is white with the glyph coverage as alpha,
  // ready to be tinted by draw().
  for (size_t i = 0; i < coverage.size(); ++i) pixels[i] = 0xFFFFFF00u | coverage[i];
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC,
                               ATLAS_SIZE, ATLAS_SIZE);
  if (texture_ == nullptr) return;
  SDL_UpdateTexture(texture_, nullptr, pixels.data(), ATLAS_SIZE * 4);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
}

TextRenderer::~TextRenderer() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

int TextRenderer::width(const std::string& text) const {
  float total = 0;
  for (int code : latin1(text)) {
    // Control codes have no baked glyph and add no width; every remaining code is 32 to 255 and
    // indexes one of the 224 entries.
    if (code < FIRST_CHARACTER) continue;
    total += glyphs_->characters[code - FIRST_CHARACTER].xadvance;
  }
  return int(std::lround(total));
}

void TextRenderer::draw(const std::string& text, int x, int y, SDL_Color colour) const {
  if (texture_ == nullptr) return;
  SDL_SetTextureColorMod(texture_, colour.r, colour.g, colour.b);
  SDL_SetTextureAlphaMod(texture_, colour.a);
  float penX = float(x);
  float penY = float(y) + ascent_;
  for (int code : latin1(text)) {
    if (code < FIRST_CHARACTER) continue;
    stbtt_aligned_quad quad;
    stbtt_GetBakedQuad(glyphs_->characters, ATLAS_SIZE, ATLAS_SIZE, code - FIRST_CHARACTER, &penX,
                       &penY, &quad, 1);
    // The quad's texture coordinates are fractions of the atlas, scaled back to whole pixels for
    // SDL's source rectangle.
    const SDL_Rect source{int(std::lround(quad.s0 * ATLAS_SIZE)),
                          int(std::lround(quad.t0 * ATLAS_SIZE)),
                          int(std::lround((quad.s1 - quad.s0) * ATLAS_SIZE)),
                          int(std::lround((quad.t1 - quad.t0) * ATLAS_SIZE))};
    const SDL_Rect target{int(quad.x0), int(quad.y0), int(quad.x1 - quad.x0),
                          int(quad.y1 - quad.y0)};
    SDL_RenderCopy(renderer_, texture_, &source, &target);
  }
}
