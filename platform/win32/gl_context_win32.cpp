#include "platform/gl_context.h"

#include <cstring>

#include "platform/window.h"

// After the platform's headers, whose message names <windows.h> defines as macros.
#include <windows.h>

namespace platform {

bool glContextIsCurrent() { return wglGetCurrentContext() != nullptr; }

namespace {

using SwapIntervalSetter = BOOL(WINAPI*)(int interval);
using SwapIntervalGetter = int(WINAPI*)();
using ExtensionsGetter = const char*(WINAPI*)(HDC surface);

// WGL's extension functions belong to the current context's driver: looked up each time, never
// kept across contexts.
template <typename Function>
Function wglFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// Whether the WGL extension string of the current context's driver names `extension`, as a
// whole word (WGL_EXT_swap_control is a prefix of WGL_EXT_swap_control_tear).
bool hasWglExtension(const char* extension) {
  const char* list = nullptr;
  if (const auto arb = wglFunction<ExtensionsGetter>("wglGetExtensionsStringARB")) {
    list = arb(wglGetCurrentDC());
  }
  if (list == nullptr) {
    if (const auto ext = wglFunction<const char*(WINAPI*)()>("wglGetExtensionsStringEXT")) {
      list = ext();
    }
  }
  if (list == nullptr) return false;
  const size_t length = std::strlen(extension);
  for (const char* at = std::strstr(list, extension); at != nullptr;
       at = std::strstr(at + length, extension)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

int syncSwapsToDisplay() {
  if (wglGetCurrentContext() == nullptr) return 0;
  const auto setInterval = wglFunction<SwapIntervalSetter>("wglSwapIntervalEXT");
  if (setInterval == nullptr) return 0;
  // Adaptive only where the driver says it tears a late frame rather than hold it a retrace.
  const bool adaptive = hasWglExtension("WGL_EXT_swap_control_tear");
  if (!(adaptive && setInterval(-1)) && !setInterval(1)) return 0;
  return currentSwapInterval();
}

int currentSwapInterval() {
  if (wglGetCurrentContext() == nullptr) return 0;
  const auto getInterval = wglFunction<SwapIntervalGetter>("wglGetSwapIntervalEXT");
  return getInterval != nullptr ? getInterval() : 0;
}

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
