// Internal to the SDL backend: the keys the X server holds down, asked of the server itself.
//
// SDL learns of a key only from the events the server sends its window, so a key pressed while
// another window had the focus and still held when the game's window gets it is unknown to SDL
// (it catches up only the modifiers). The window code asks the server directly when it gets the
// focus, and keeps asking about such keys until they are let go, since SDL sends no release
// for a key it never saw go down.
#pragma once

#include <SDL.h>

#include <vector>

namespace platform::sdl {

// The keys the server of `window`'s display says are down now (XQueryKeymap), each as the SDL
// key the current layout makes of it (its first level: Up, a, Escape, the numeric pad's keys).
// Keys SDL has no key for are left out. Empty when the window is not an X11 window (SDL's
// Wayland driver, no window). Main thread.
std::vector<SDL_Keysym> keysDownOnServer(SDL_Window* window);

}  // namespace platform::sdl
