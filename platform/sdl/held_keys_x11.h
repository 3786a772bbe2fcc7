// Internal to the SDL backend: the keys the X server holds down, asked of the server itself.
//
// SDL learns of a key only from the events the server sends its window, so a key pressed while
// another window had the focus and still held when the game's window gets it is unknown to SDL
// (it catches up only the modifiers), and SDL drops the server's release of it as the release of
// a key that was never down. The keyboard code asks the server once when it gets the focus, and
// reads the server's own events (SDL's window-system events) for the releases of such keys.
#pragma once

#include <SDL.h>

#include <vector>

namespace platform::sdl {

// The keys the server of `window`'s display says are down now (XQueryKeymap), each as the SDL
// key the current layout makes of it (its first level: Up, a, Escape, the numeric pad's keys).
// Keys SDL has no key for are left out. Empty when the window is not an X11 window (SDL's
// Wayland driver, no window). Main thread.
std::vector<SDL_Keysym> keysDownOnServer(SDL_Window* window);

// When `event` carries the X server's release of a key (a KeyRelease), that key as
// keysDownOnServer names it, and true. False for any other event and off X11. Main thread, while
// the event's message is valid (until the next poll of SDL's queue).
bool keyReleasedOnServer(const SDL_SysWMEvent& event, SDL_Keysym& keysym);

}  // namespace platform::sdl
