#include "platform/headless/offscreen_gl.h"

#include <GL/osmesa.h>

#include <cstddef>

namespace platform::headless {

OffscreenGl::OffscreenGl(int width, int height)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {
  const int attributes[] = {OSMESA_FORMAT,
                            OSMESA_RGBA,
                            OSMESA_DEPTH_BITS,
                            24,
                            OSMESA_STENCIL_BITS,
                            8,
                            OSMESA_ACCUM_BITS,
                            0,
                            OSMESA_PROFILE,
                            OSMESA_COMPAT_PROFILE,
                            0};
  OSMesaContext context = OSMesaCreateContextAttribs(attributes, nullptr);
  if (context == nullptr) return;
  context_ = context;
  colour_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  makeCurrent();
}

OffscreenGl::~OffscreenGl() {
  if (context_ == nullptr) return;
  if (OSMesaGetCurrentContext() == static_cast<OSMesaContext>(context_)) {
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  }
  OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

bool OffscreenGl::makeCurrent() {
  if (context_ == nullptr) return false;
  current_ = OSMesaMakeCurrent(static_cast<OSMesaContext>(context_), colour_.data(),
                               GL_UNSIGNED_BYTE, width_, height_) == GL_TRUE;
  return current_;
}

std::vector<uint8_t> OffscreenGl::read(unsigned format, int channels) const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) *
                              static_cast<size_t>(channels));
  if (context_ == nullptr || OSMesaGetCurrentContext() != static_cast<OSMesaContext>(context_)) {
    return pixels;
  }
  glFinish();
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, format, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  return pixels;
}

std::vector<uint8_t> OffscreenGl::readRgba() const { return read(GL_RGBA, 4); }
std::vector<uint8_t> OffscreenGl::readRgb() const { return read(GL_RGB, 3); }

uint32_t OffscreenGl::pixelRgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  uint8_t rgb[3] = {0, 0, 0};
  glFinish();
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

}  // namespace platform::headless

// Mesa's offscreen renderer keeps a few small allocations of its own until the process ends;
// LeakSanitizer builds should report only ours. Unused outside sanitizer builds.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks up
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libOSMesa.so\nleak:libLLVM\nleak:libglapi.so\n";
}
