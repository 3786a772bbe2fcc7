// The headless backend's OpenGL context in the Windows build: its windows and contexts are
// recorded, not real, so a context is current only when a test made a WGL one current itself.
// There is no offscreen renderer here (OSMesa is not built for Windows).
#include <windows.h>

#include "platform/gl_context.h"
#include "platform/headless/offscreen_gl.h"

namespace platform {
namespace {

bool hidden = false;

}  // namespace

bool glContextIsCurrent() { return !hidden && wglGetCurrentContext() != nullptr; }

namespace headless {

void setGlContextHidden(bool h) { hidden = h; }

}  // namespace headless
}  // namespace platform
