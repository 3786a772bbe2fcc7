// Reading back what an offscreen context drew, the same on every system: only whether the
// context is current is each system's own (isCurrentContext, in linux/ or windows/ below this
// folder), the rest is plain OpenGL. mingw-w64's <GL/gl.h> brings in <windows.h> itself where it
// needs it.
#include "platform/headless/offscreen_gl.h"

#include <GL/gl.h>

#include <cstddef>

namespace platform::headless {

void OffscreenGl::readPixels(int x, int y, int width, int height, unsigned format,
                             uint8_t* pixels) {
  glFinish();
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, format, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

std::vector<uint8_t> OffscreenGl::read(unsigned format, int channels) const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) *
                              static_cast<size_t>(channels));
  if (!isCurrentContext()) return pixels;
  readPixels(0, 0, width_, height_, format, pixels.data());
  return pixels;
}

std::vector<uint8_t> OffscreenGl::readRgba() const { return read(GL_RGBA, 4); }
std::vector<uint8_t> OffscreenGl::readRgb() const { return read(GL_RGB, 3); }

uint32_t OffscreenGl::pixelRgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  uint8_t rgb[3] = {0, 0, 0};
  readPixels(x, y, 1, 1, GL_RGB, rgb);
  return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

}  // namespace platform::headless
