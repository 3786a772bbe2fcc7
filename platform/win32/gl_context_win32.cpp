#include "platform/gl_context.h"

#include "platform/window.h"

// After the platform's headers, whose message names <windows.h> defines as macros.
#include <windows.h>

namespace platform {

bool glContextIsCurrent() { return wglGetCurrentContext() != nullptr; }

bool grantedPixelFormat(GrantedPixelFormat& granted) {
  // The current context's surface is the game's: its format is the one setPixelFormat gave it.
  const HDC surface = wglGetCurrentDC();
  if (surface == nullptr) return false;
  const int format = GetPixelFormat(surface);
  PIXELFORMATDESCRIPTOR descriptor{};
  if (format <= 0 || DescribePixelFormat(surface, format, sizeof descriptor, &descriptor) == 0) {
    return false;
  }
  granted.colourBits = descriptor.cRedBits + descriptor.cGreenBits + descriptor.cBlueBits;
  granted.depthBits = descriptor.cDepthBits;
  granted.doubleBuffered = (descriptor.dwFlags & PFD_DOUBLEBUFFER) != 0;
  granted.genericSoftware = (descriptor.dwFlags & PFD_GENERIC_FORMAT) != 0 &&
                            (descriptor.dwFlags & PFD_GENERIC_ACCELERATED) == 0;
  return true;
}

}  // namespace platform
