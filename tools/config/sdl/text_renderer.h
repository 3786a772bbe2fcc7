// Text for the configuration dialog: a TrueType font baked into a glyph texture (Latin-1).
#pragma once

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>

class TextRenderer {
 public:
  // Bakes the font file at the pixel height. ok() is false when the file cannot be read.
  TextRenderer(SDL_Renderer* renderer, const std::string& fontPath, float pixelHeight);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool ok() const { return texture_ != nullptr; }
  // Width in pixels of UTF-8 text (characters beyond Latin-1 count as '?').
  int width(const std::string& text) const;
  int lineHeight() const { return int(std::lround(pixelHeight_)); }
  // Draws the text with its top-left corner at (x, y).
  void draw(const std::string& text, int x, int y, SDL_Color colour) const;

 private:
  struct Glyphs;
  SDL_Renderer* renderer_;
  float pixelHeight_;
  float ascent_ = 0;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<Glyphs> glyphs_;
};
