#include <SDL.h>

#include "platform/gl_context.h"
#include "platform/window.h"

namespace platform {

bool glContextIsCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

}  // namespace platform

namespace platform {

bool grantedPixelFormat(GrantedPixelFormat& granted) {
  if (SDL_GL_GetCurrentContext() == nullptr) return false;
  int red = 0, green = 0, blue = 0, depth = 0, doubleBuffer = 0;
  const bool told = SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red) == 0 &&
                    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green) == 0 &&
                    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue) == 0 &&
                    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth) == 0 &&
                    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer) == 0;
  if (!told) return false;
  granted.colourBits = red + green + blue;
  granted.depthBits = depth;
  granted.doubleBuffered = doubleBuffer != 0;
  granted.genericSoftware = false;  // Windows' own renderer only
  return true;
}

}  // namespace platform
