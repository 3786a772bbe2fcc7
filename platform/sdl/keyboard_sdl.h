// Internal to the SDL backend: the keyboard, turned into the same key messages the pads give.
// The keyboard is one holder in the key table it shares with the pads (common/key_holders.h),
// and what it holds there is its whole key state.
//
// Two things are done here that SDL cannot be trusted to do for the game: the keys held when the
// focus goes are let go (their releases will reach another window; some SDL versions let go of
// them, others do not), and keys the X server already holds when the focus comes are pressed and
// let go again when the server releases them (SDL never saw them go down).
#pragma once

#include <SDL.h>

#include <deque>
#include <vector>

#include "platform/window.h"

namespace platform::sdl {

// A key event SDL sent for the game's window, as WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN /
// WM_SYSKEYUP for a system key) for `window`. A key a pad still holds stays down when the
// keyboard lets go of it; a key the keyboard already holds comes as a repeat. Main thread, from
// the event pump.
void translateKeyEvent(const SDL_KeyboardEvent& event, WindowHandle window,
                       std::deque<Message>& queue);

// The game's window (`window`, SDL's `native`) has got the focus: the keys the X server holds
// that the keyboard does not are pressed now. Asks the server once. Main thread.
void keyboardFocusGained(WindowHandle window, SDL_Window* native, std::deque<Message>& queue);

// The game's window has lost the focus: the keyboard lets go of every key it holds. Main thread.
void keyboardFocusLost(WindowHandle window, std::deque<Message>& queue);

// An SDL window-system event (SDL_SYSWMEVENT, asked of SDL only while a key found held at the
// focus is still down): the server's release of such a key lets it go. Main thread.
void translateServerKeyEvent(const SDL_SysWMEvent& event, WindowHandle window,
                             std::deque<Message>& queue);

// The game's window goes: the keyboard holds nothing and watches no key found held on the
// server, so the next window starts afresh (its messages would have no window). Main thread.
void keyboardWindowGone();

// What the keyboard asks the server when the window gets the focus: keysDownOnServer
// (held_keys_x11.h) unless a test puts its own, which may count the calls; null puts
// keysDownOnServer back. Main thread.
using HeldKeysQuery = std::vector<SDL_Keysym> (*)(SDL_Window* native);
void setHeldKeysQuery(HeldKeysQuery query);

}  // namespace platform::sdl
