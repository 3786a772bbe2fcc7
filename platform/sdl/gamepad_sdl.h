// Internal to the SDL backend: game pads through SDL's game-controller layer, turned into the
// same key messages the keyboard gives by the pad rule every backend shares
// (common/pad_rule.h). Pads may come and go while the game runs; a pad that goes lets go of every
// key it held.
#pragma once

#include <SDL.h>

#include <deque>

#include "platform/window.h"

namespace platform::sdl {

// Starts SDL's game-controller layer (pads already plugged in arrive as added-device events).
// Pad input counts while the game is in the background too, so that a button let go meanwhile
// is never missed and left held. Called when the first window class is registered, after the
// video layer; a failure only means no pads. Main thread.
void startGamepads();
// Closes every pad and stops the layer. Called when the last window class goes.
void stopGamepads();

// Whether a joystick is plugged in: SDL's event wait then polls, waking every millisecond to
// read it, instead of sleeping until the display sends something.
bool padsNeedPolling();

// Whether the event is one of the game-controller events translatePadEvent takes.
bool isPadEvent(const SDL_Event& event);

// Opens an added pad, closes a removed one (queueing the key-ups of what it held), and turns a
// button or axis change into WM_KEYDOWN / WM_KEYUP messages for `window`. Main thread, from
// the event pump.
void translatePadEvent(const SDL_Event& event, WindowHandle window, std::deque<Message>& queue);

}  // namespace platform::sdl
