// Internal to the SDL backend: SDL keys to virtual-key codes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::sdl {

// The virtual-key code of a key event's key, 0 for a key that has none. Letters and digits
// follow the keyboard layout; the numeric pad follows Num Lock as a PC keyboard does.
uint8_t virtualKeyOf(const SDL_Keysym& key);

// Whether the key event is a system key (WM_SYSKEYDOWN/UP): pressed with Alt but not Ctrl, F10,
// or Alt itself.
bool isSystemKey(const SDL_Keysym& key, uint8_t virtualKey);

}  // namespace platform::sdl
