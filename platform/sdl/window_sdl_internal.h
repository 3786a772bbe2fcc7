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

// Whether the compositor, not the game, owns the display mode: SDL's Wayland driver, or an X
// display that is XWayland (its outputs are named "XWAYLAND0", ...). `driver` is SDL's current
// video driver, `displayName` its first display's name; either may be null.
bool compositorOwnsTheMode(const char* driver, const char* displayName);

// Whether a display-mode guardian must be started before the mode changes: only on a real X
// server, where a changed mode outlives the game. Never under Wayland (either way). Main thread.
bool desktopModeNeedsGuarding(const char* driver, const char* displayName);

}  // namespace platform::sdl
