// The headless backend's answer to "is a context current": its windows and contexts are
// recorded, not real, so a context is current only when a test or a tool made an offscreen one
// current itself (each system's own check, offscreen_backend.h), and a test can hide even that.
#include "platform/gl_context.h"
#include "platform/headless/offscreen_backend.h"
#include "platform/headless/offscreen_gl.h"

namespace platform {
namespace {

bool hidden = false;

}  // namespace

bool glContextIsCurrent() { return !hidden && backend::offscreenContextIsCurrent(); }

namespace headless {

void setGlContextHidden(bool h) { hidden = h; }

}  // namespace headless
}  // namespace platform
