#include "platform/sdl/held_keys_x11.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>

#include <cstring>

namespace platform::sdl {
namespace {

// X names of the numeric pad's keys whose SDL names differ ("KP_Add" is SDL's "Keypad +").
struct PadName {
  const char* x;
  SDL_Keycode key;
};
constexpr PadName PAD_NAMES[] = {
    {"KP_Add", SDLK_KP_PLUS},
    {"KP_Subtract", SDLK_KP_MINUS},
    {"KP_Multiply", SDLK_KP_MULTIPLY},
    {"KP_Divide", SDLK_KP_DIVIDE},
    {"KP_Enter", SDLK_KP_ENTER},
    {"KP_Decimal", SDLK_KP_PERIOD},
    {"KP_Delete", SDLK_KP_PERIOD},
    {"KP_Insert", SDLK_KP_0},
    {"KP_End", SDLK_KP_1},
    {"KP_Down", SDLK_KP_2},
    {"KP_Next", SDLK_KP_3},
    {"KP_Left", SDLK_KP_4},
    {"KP_Begin", SDLK_KP_5},
    {"KP_Right", SDLK_KP_6},
    {"KP_Home", SDLK_KP_7},
    {"KP_Up", SDLK_KP_8},
    {"KP_Prior", SDLK_KP_9},
    {"Shift_L", SDLK_LSHIFT},
    {"Shift_R", SDLK_RSHIFT},
    {"Control_L", SDLK_LCTRL},
    {"Control_R", SDLK_RCTRL},
    {"Alt_L", SDLK_LALT},
    {"Alt_R", SDLK_RALT},
};

// The SDL key of an X key name: SDL's own names match X's for the letters, digits, arrows,
// Escape, Return, Tab, space and the function keys.
SDL_Keycode keyOfXName(const char* name) {
  for (const PadName& pad : PAD_NAMES) {
    if (std::strcmp(pad.x, name) == 0) return pad.key;
  }
  return SDL_GetKeyFromName(name);
}

// The SDL key of the X key `keycode` as the current layout makes it (its first level), with the
// modifiers SDL holds now; false when SDL has no key for it.
bool keysymOf(Display* display, int keycode, SDL_Keysym& keysym) {
  const KeySym symbol = XkbKeycodeToKeysym(display, KeyCode(keycode), 0, 0);
  const char* name = symbol != NoSymbol ? XKeysymToString(symbol) : nullptr;
  if (name == nullptr) return false;
  const SDL_Keycode key = keyOfXName(name);
  if (key == SDLK_UNKNOWN) return false;
  keysym = SDL_Keysym{};
  keysym.sym = key;
  keysym.scancode = SDL_GetScancodeFromKey(key);
  keysym.mod = Uint16(SDL_GetModState());
  return keysym.scancode != SDL_SCANCODE_UNKNOWN;
}

}  // namespace

std::vector<SDL_Keysym> keysDownOnServer(SDL_Window* window) {
  std::vector<SDL_Keysym> down;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr) {
    return down;
  }
  Display* display = info.info.x11.display;
  char keymap[32] = {};
  XQueryKeymap(display, keymap);
  for (int keycode = 8; keycode < 256; ++keycode) {
    if ((keymap[keycode / 8] & (1 << (keycode % 8))) == 0) continue;
    SDL_Keysym keysym;
    if (keysymOf(display, keycode, keysym)) down.push_back(keysym);
  }
  return down;
}

bool keyReleasedOnServer(const SDL_SysWMEvent& event, SDL_Keysym& keysym) {
  const SDL_SysWMmsg* message = event.msg;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& raw = message->msg.x11.event;
  if (raw.type != KeyRelease || raw.xkey.display == nullptr) return false;
  return keysymOf(raw.xkey.display, int(raw.xkey.keycode), keysym);
}

}  // namespace platform::sdl
