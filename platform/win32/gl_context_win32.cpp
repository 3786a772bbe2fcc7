#include "platform/gl_context.h"

#include <windows.h>

namespace platform {

bool glContextIsCurrent() { return wglGetCurrentContext() != nullptr; }

}  // namespace platform
