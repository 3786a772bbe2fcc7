#include <SDL.h>

#include "platform/gl_context.h"

namespace platform {

bool glContextIsCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

}  // namespace platform
