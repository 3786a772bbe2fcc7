// An OpenGL context without a window, for render tests and offscreen tools. On Linux it is Mesa's
// software renderer (OSMesa) drawing into memory (linux/offscreen_gl.cpp), and linking the headless
// backend gives every gl* and glu* function from it, so code that calls OpenGL needs no other
// library. On Windows it is a WGL context on a hidden window drawing into a framebuffer object
// (windows/offscreen_gl_win32.cpp).
#pragma once

#include <cstdint>
#include <vector>

namespace platform::headless {

// A compatibility-profile context with an RGBA colour buffer, a 24-bit depth buffer and an
// 8-bit stencil buffer of a fixed size. The constructor makes it current on the calling thread;
// ok() tells whether that worked. The destructor releases it (and clears "current" if it was).
// One thread at a time.
class OffscreenGl {
 public:
  OffscreenGl(int width, int height);
  ~OffscreenGl();
  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;

  bool ok() const { return context_ != nullptr && current_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Makes this context current on the calling thread again (after another one was).
  bool makeCurrent();

  // The colour buffer after all drawing so far has finished: width * height pixels of
  // 4 (RGBA) or 3 (RGB) bytes, tightly packed, bottom row first (as glReadPixels gives them).
  std::vector<uint8_t> readRgba() const;
  std::vector<uint8_t> readRgb() const;
  // One pixel as 0xRRGGBB; x from the left, y from the bottom.
  uint32_t pixelRgb(int x, int y) const;

 private:
  // The whole buffer in `format` when this context is current, else zeros.
  std::vector<uint8_t> read(unsigned format, int channels) const;
  // Whether this context is current on the calling thread (each system's own check).
  bool isCurrentContext() const;
  // glReadPixels of a rectangle, tightly packed, leaving the pack alignment as it was.
  static void readPixels(int x, int y, int width, int height, unsigned format, uint8_t* pixels);

  int width_;
  int height_;
  void* context_ = nullptr;  // the system's context (an OSMesaContext on Linux)
  bool current_ = false;
  std::vector<uint8_t> colour_;  // the buffer OSMesa draws into (Linux)
};

// Makes platform::glContextIsCurrent() report false even while a context is current, so a test
// can check that code makes no OpenGL call without one. Main thread of a test only.
void setGlContextHidden(bool hidden);

}  // namespace platform::headless
