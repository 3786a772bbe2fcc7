#include "game/hud.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "game/controls.h"
#include "game/font_metrics.h"
#include "model/texture.h"

const std::string START_HINT_TEXT = startKeysLine();
const char* const PAUSED_TITLE_TEXT = "Paused";
const std::string PAUSED_KEYS_TEXT = pausedKeysLine();

namespace {

FontMetrics font;
GLuint fontTexture = 0;  // 0 until loadHudFont has made it

// Screen sizes as shares of the viewport's height, and how dark the backgrounds are.
constexpr float HINT_TEXT_SHARE = 1.0f / 34.0f;
constexpr float TITLE_TEXT_SHARE = 1.0f / 8.0f;
constexpr float KEYS_TEXT_SHARE = 1.0f / 26.0f;
constexpr float MAX_TEXT_WIDTH_SHARE = 0.94f;
constexpr float HINT_BAND_ALPHA = 0.5f;
constexpr float PAUSE_DIM_ALPHA = 0.55f;

const Glyph& glyphOf(char c) {
  const int code = static_cast<unsigned char>(c);
  const int index = (code >= FONT_FIRST_CHARACTER &&
                     code < FONT_FIRST_CHARACTER + FONT_CHARACTER_COUNT)
                        ? code - FONT_FIRST_CHARACTER
                        : '?' - FONT_FIRST_CHARACTER;
  return font.glyphs[index];
}

// The width of `text` in screen pixels at `scale` screen pixels per atlas pixel.
float textWidth(const char* text, float scale) {
  float width = 0;
  for (const char* c = text; *c != '\0'; ++c) width += glyphOf(*c).advance;
  return width * scale;
}

// The scale that draws glyphs `height` screen pixels high, made smaller when `text` would be
// wider than the viewport allows.
float scaleFor(const char* text, float height, int viewportWidth) {
  float scale = height / static_cast<float>(font.pixelHeight);
  const float widest = MAX_TEXT_WIDTH_SHARE * static_cast<float>(viewportWidth);
  const float width = textWidth(text, scale);
  if (width > widest) scale *= widest / width;
  return scale;
}

// One line of text with its pen starting at (x, baseline), y down, in the current colour.
void drawText(const char* text, float x, float baseline, float scale) {
  const float w = static_cast<float>(font.atlasWidth);
  const float h = static_cast<float>(font.atlasHeight);
  glBindTexture(GL_TEXTURE_2D, fontTexture);
  glBegin(GL_QUADS);
  for (const char* c = text; *c != '\0'; ++c) {
    const Glyph& g = glyphOf(*c);
    const float left = x + g.xOffset * scale;
    const float top = baseline + g.yOffset * scale;
    const float right = left + static_cast<float>(g.x1 - g.x0) * scale;
    const float bottom = top + static_cast<float>(g.y1 - g.y0) * scale;
    // The atlas is uploaded bottom row first, so a row y from the top is at t = 1 - y / h.
    const float s0 = static_cast<float>(g.x0) / w, s1 = static_cast<float>(g.x1) / w;
    const float t0 = 1.0f - static_cast<float>(g.y0) / h, t1 = 1.0f - static_cast<float>(g.y1) / h;
    glTexCoord2f(s0, t0);
    glVertex2f(left, top);
    glTexCoord2f(s0, t1);
    glVertex2f(left, bottom);
    glTexCoord2f(s1, t1);
    glVertex2f(right, bottom);
    glTexCoord2f(s1, t0);
    glVertex2f(right, top);
    x += g.advance * scale;
  }
  glEnd();
}

// A line centred across the viewport, its glyphs about `height` pixels high, the top of the
// line at `top`: a soft dark shadow, then white.
void drawCentredLine(const char* text, float height, float top, int viewportWidth) {
  const float scale = scaleFor(text, height, viewportWidth);
  const float x = (static_cast<float>(viewportWidth) - textWidth(text, scale)) * 0.5f;
  const float baseline = top + font.ascent * scale;
  const float shadow = std::max(1.0f, height / 16.0f);
  glColor4f(0.0f, 0.0f, 0.0f, 0.8f);
  drawText(text, x + shadow, baseline + shadow, scale);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  drawText(text, x, baseline, scale);
}

// A black rectangle at `alpha` over the scene.
void drawShade(float left, float top, float right, float bottom, float alpha) {
  glDisable(GL_TEXTURE_2D);
  glColor4f(0.0f, 0.0f, 0.0f, alpha);
  glBegin(GL_QUADS);
  glVertex2f(left, top);
  glVertex2f(left, bottom);
  glVertex2f(right, bottom);
  glVertex2f(right, top);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

void drawStartHint(int width, int height) {
  const float size = static_cast<float>(height) * HINT_TEXT_SHARE;
  const float band = size * 1.9f;
  const float bottom = static_cast<float>(height);
  drawShade(0.0f, bottom - band, static_cast<float>(width), bottom, HINT_BAND_ALPHA);
  drawCentredLine(START_HINT_TEXT.c_str(), size, bottom - band + (band - size * 1.2f) * 0.5f,
                  width);
}

void drawPauseOverlay(int width, int height) {
  const float h = static_cast<float>(height);
  drawShade(0.0f, 0.0f, static_cast<float>(width), h, PAUSE_DIM_ALPHA);
  const float title = h * TITLE_TEXT_SHARE;
  drawCentredLine(PAUSED_TITLE_TEXT, title, h * 0.5f - title * 1.1f, width);
  drawCentredLine(PAUSED_KEYS_TEXT.c_str(), h * KEYS_TEXT_SHARE, h * 0.5f + title * 0.3f, width);
}

}  // namespace

bool loadHudFont(std::string& error) {
  std::ifstream file("data/Font.txt");
  if (!file) {
    error = "cannot read data/Font.txt";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  FontMetrics metrics;
  std::string why;
  if (!parseFontMetrics(text.str(), metrics, why)) {
    error = "data/Font.txt: " + why;
    return false;
  }
  RgbImage* image = loadBitmap("data/Font.bmp");
  if (image == nullptr) {
    error = "cannot read data/Font.bmp";
    return false;
  }
  const bool fits = image->width == metrics.atlasWidth && image->height == metrics.atlasHeight;
  if (fits) {
    // White glyphs whose coverage (the red channel) is their opacity.
    const size_t count = size_t(image->width) * size_t(image->height);
    std::vector<uint8_t> luminanceAlpha(count * 2);
    for (size_t i = 0; i < count; ++i) {
      luminanceAlpha[i * 2] = 255;
      luminanceAlpha[i * 2 + 1] = image->pixels[i * 3];
    }
    if (fontTexture == 0) glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, image->width, image->height, 0,
                 GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, luminanceAlpha.data());
    font = metrics;
  } else {
    error = "data/Font.bmp is not the " + std::to_string(metrics.atlasWidth) + "x" +
            std::to_string(metrics.atlasHeight) + " atlas data/Font.txt describes";
  }
  delete[] image->pixels;
  delete image;
  return fits && fontTexture != 0;
}

void drawHud(const HudView& view) {
  if (fontTexture == 0 || (!view.atStart && !view.paused)) return;
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int width = viewport[2], height = viewport[3];
  if (width <= 0 || height <= 0) return;

  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, height, 0.0, -1.0, 1.0);  // pixels, y down
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

  if (view.paused) {
    drawPauseOverlay(width, height);
  } else {
    drawStartHint(width, height);
  }

  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}
