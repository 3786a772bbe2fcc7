#include "platform/headless/offscreen_gl.h"

#include <GL/osmesa.h>

#include <cstddef>

#include "platform/headless/offscreen_backend.h"

namespace platform::backend {

bool offscreenContextIsCurrent() { return OSMesaGetCurrentContext() != nullptr; }

}  // namespace platform::backend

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

bool OffscreenGl::isCurrentContext() const {
  return context_ != nullptr && OSMesaGetCurrentContext() == static_cast<OSMesaContext>(context_);
}

}  // namespace platform::headless

// Mesa's offscreen renderer keeps a few small allocations of its own until the process ends;
// LeakSanitizer builds should report only ours. Unused outside sanitizer builds.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name LeakSanitizer looks up
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libOSMesa.so\nleak:libLLVM\nleak:libglapi.so\n";
}
