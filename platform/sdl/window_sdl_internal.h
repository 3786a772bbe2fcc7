// Internal to the SDL backend: what the display-mode code and the window code share.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// The SDL mode held by changeDisplayMode; false when none is held.
bool heldDisplayMode(SDL_DisplayMode& mode);

// Takes the game window out of full screen, which makes SDL put the desktop mode back. True
// when there is no window.
bool leaveFullScreen();

// The game window's SDL window, or null while there is none (before setPixelFormat has made it,
// and after destroyWindow). Message boxes take it as their parent. Main thread.
SDL_Window* gameNativeWindow();

}  // namespace platform::sdl
