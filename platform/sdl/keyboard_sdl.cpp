#include "platform/sdl/keyboard_sdl.h"

#include <algorithm>

#include "platform/common/key_holders.h"
#include "platform/sdl/held_keys_x11.h"
#include "platform/sdl/virtual_keys_sdl.h"

namespace platform::sdl {
namespace {

HeldKeysQuery heldKeysQuery = keysDownOnServer;

// Keys found held on the server at the focus that SDL has not seen go down: SDL sends no release
// for them, so their releases are read from the server's own events while any is listed.
std::vector<SDL_Keysym> serverHeldKeys;

// Lists a key found held on the server, or takes it off the list; SDL hands over the server's
// events only while the list has any.
void watch(const SDL_Keysym& key) {
  if (serverHeldKeys.empty()) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  serverHeldKeys.push_back(key);
}

void unwatch(SDL_Scancode scancode) {
  const auto found = std::find_if(serverHeldKeys.begin(), serverHeldKeys.end(),
                                  [&](const SDL_Keysym& key) { return key.scancode == scancode; });
  if (found == serverHeldKeys.end()) return;
  serverHeldKeys.erase(found);
  if (serverHeldKeys.empty()) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

void stopWatching() {
  if (serverHeldKeys.empty()) return;
  serverHeldKeys.clear();
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

bool watched(SDL_Scancode scancode) {
  return std::any_of(serverHeldKeys.begin(), serverHeldKeys.end(),
                     [&](const SDL_Keysym& key) { return key.scancode == scancode; });
}

// The key goes down or up for the keyboard; its message is queued when that changes what the
// game sees (a key-up only once nobody holds the key).
void keyboardKey(const SDL_Keysym& keysym, bool down, bool repeat, WindowHandle window,
                 std::deque<Message>& queue) {
  const uint8_t virtualKey = virtualKeyOf(keysym);
  if (virtualKey == 0) return;
  KeyHolders& holders = keyHolders();
  // A key the keyboard already holds is no new press: SDL's auto-repeat, or SDL's own key-down
  // coming after the focus found the key held on the server and pressed it.
  const bool wasDown = holders.holds(virtualKey, KEYBOARD);
  if (down) {
    holders.press(virtualKey, KEYBOARD);
  } else if (!holders.release(virtualKey, KEYBOARD)) {
    return;
  }
  const bool system = isSystemKey(keysym, virtualKey);
  intptr_t flags = 1;  // repeat count
  if ((keysym.mod & KMOD_ALT) != 0) flags |= KEY_ALT_DOWN;
  if (!down) flags |= KEY_RELEASED | KEY_WAS_DOWN;
  if (down && (repeat || wasDown)) flags |= KEY_WAS_DOWN;
  const uint32_t number = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN)
                               : (system ? WM_SYSKEYUP : WM_KEYUP);
  queue.push_back(Message{window, number, virtualKey, flags});
}

}  // namespace

void translateKeyEvent(const SDL_KeyboardEvent& event, WindowHandle window,
                       std::deque<Message>& queue) {
  const bool down = event.type == SDL_KEYDOWN;
  // SDL has seen a key found held on the server go down (a repeat, or the press itself coming
  // late): it knows the key now and sends its release.
  if (down && watched(event.keysym.scancode) &&
      SDL_GetKeyboardState(nullptr)[event.keysym.scancode] != 0) {
    unwatch(event.keysym.scancode);
  }
  keyboardKey(event.keysym, down, event.repeat != 0, window, queue);
}

void keyboardFocusGained(WindowHandle window, SDL_Window* native, std::deque<Message>& queue) {
  // A key already held when the window gets the focus is pressed now: the player pressed it
  // while the window was still appearing, or in another window, and holds it for the game.
  const Uint8* sdlState = SDL_GetKeyboardState(nullptr);
  for (const SDL_Keysym& held : heldKeysQuery(native)) {
    const uint8_t virtualKey = virtualKeyOf(held);
    if (virtualKey == 0 || keyHolders().holds(virtualKey, KEYBOARD)) continue;
    // Keys SDL knows to be down it also lets go of; the others are watched here.
    if (sdlState[held.scancode] == 0 && !watched(held.scancode)) watch(held);
    keyboardKey(held, true, false, window, queue);
  }
}

void keyboardFocusLost(WindowHandle window, std::deque<Message>& queue) {
  stopWatching();
  KeyHolders& holders = keyHolders();
  for (int key = 0; key < 256; ++key) {
    if (!holders.holds(uint8_t(key), KEYBOARD)) continue;
    // A key a pad still holds stays down: the pads count in the background too.
    if (!holders.release(uint8_t(key), KEYBOARD)) continue;
    queue.push_back(Message{window, WM_KEYUP, uintptr_t(key), 1 | KEY_RELEASED | KEY_WAS_DOWN});
  }
}

void translateServerKeyEvent(const SDL_SysWMEvent& event, WindowHandle window,
                             std::deque<Message>& queue) {
  // SDL turns on the server's detectable auto-repeat, so a held key sends no release while it
  // repeats: a release is the key let go. A key that repeats is seen by SDL from then on and is
  // no longer watched (translateKeyEvent).
  SDL_Keysym released{};
  if (!keyReleasedOnServer(event, released) || !watched(released.scancode)) return;
  unwatch(released.scancode);
  keyboardKey(released, false, false, window, queue);
}

void keyboardWindowGone() {
  stopWatching();
  KeyHolders& holders = keyHolders();
  for (int key = 0; key < 256; ++key) holders.release(uint8_t(key), KEYBOARD);
}

void setHeldKeysQuery(HeldKeysQuery query) {
  heldKeysQuery = query != nullptr ? query : keysDownOnServer;
}

}  // namespace platform::sdl
