#include <GL/osmesa.h>

#include "platform/gl_context.h"
#include "platform/headless/offscreen_gl.h"

namespace platform {
namespace {

bool hidden = false;

}  // namespace

bool glContextIsCurrent() { return !hidden && OSMesaGetCurrentContext() != nullptr; }

namespace headless {

void setGlContextHidden(bool h) { hidden = h; }

}  // namespace headless
}  // namespace platform
