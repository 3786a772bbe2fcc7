#include <SDL.h>

#include <cstdio>

#include "platform/dialogs.h"

namespace platform {

void showMessageBox(const char* text, const char* title, MessageIcon icon) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);

  Uint32 flags = 0;
  if (icon == MessageIcon::Information) flags = SDL_MESSAGEBOX_INFORMATION;
  if (icon == MessageIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
  // SDL needs a display for a box; without one the standard-error line is all there is.
  if (SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) return;
  SDL_ShowSimpleMessageBox(flags, title, text, nullptr);
}

}  // namespace platform
