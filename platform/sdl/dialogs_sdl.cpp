#include <SDL.h>

#include <cstdio>

#include "platform/dialogs.h"
#include "platform/sdl/window_sdl_internal.h"

namespace platform {

void showMessageBox(const char* text, const char* title, MessageIcon icon) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);

  Uint32 flags = 0;
  if (icon == MessageIcon::Information) flags = SDL_MESSAGEBOX_INFORMATION;
  if (icon == MessageIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
  // SDL needs a display for a box; without one the standard-error line is all there is.
  if (SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) return;
  // The text is already on standard error, so a box that cannot open (no X fonts, say) only
  // costs the player the pop-up; say why, so the missing box is not a mystery.
  // Owned by the game's window while it exists, so that a box shown while the full-screen
  // window is up (a broken texture reported during the scene set-up, say) opens in front of it
  // rather than behind it.
  if (SDL_ShowSimpleMessageBox(flags, title, text, sdl::gameNativeWindow()) != 0) {
    std::fprintf(stderr, "(the message box could not be shown: %s)\n", SDL_GetError());
  }
}

}  // namespace platform
