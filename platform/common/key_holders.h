// Who holds each virtual key down, for the backends whose pads give key messages as the keyboard
// does (SDL's and Win32's). The keyboard and every control of every game pad are holders of their
// own, and a key stays down while any of them holds it, so letting go of the d-pad never lifts a
// Left arrow the keyboard still holds (and the other way round). A backend's keyboard code and
// pad code ask this table before they hand the game a key message; what the keyboard holds here
// is its whole key state.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace platform {

// A holder: the keyboard, or one control of one pad (see padControl).
using KeyHolder = uint64_t;
constexpr KeyHolder KEYBOARD = ~KeyHolder(0);

// The holder for control number `control` of pad `pad` (the backend's own number for the pad:
// SDL's joystick instance id, XInput's slot).
constexpr KeyHolder padControl(int32_t pad, int control) {
  return (KeyHolder(uint32_t(pad)) << 32) | uint32_t(control);
}

class KeyHolders {
 public:
  // `holder` takes the key. Returns whether anybody held it before (the message then carries
  // the was-down flag).
  bool press(uint8_t key, KeyHolder holder);
  // `holder` lets go (whether it held the key or not). True when nobody holds the key now: the
  // key-up message is due.
  bool release(uint8_t key, KeyHolder holder);
  // Whether `holder` holds the key.
  bool holds(uint8_t key, KeyHolder holder) const;
  // Whether anybody holds the key.
  bool held(uint8_t key) const { return !holders_[key].empty(); }
  // Every control of `pad` lets go: the keys that nobody holds any more, in key order.
  std::vector<uint8_t> releasePad(int32_t pad);

 private:
  std::set<KeyHolder> holders_[256];
};

// The table a backend's keyboard code and pad code share. Main thread only.
KeyHolders& keyHolders();

}  // namespace platform
