// The keys a game pad gives. A backend reads its pads its own way (SDL's events, XInput's
// states) and turns each control into the key messages the keyboard gives (common/pad_rule.h);
// which key each control gives is the game's choice (its table of controls), handed to the
// platform once at start-up.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// The controls of a pad that can give a key: its buttons, by their place on an Xbox-style pad
// (A the south button, B the east one, Y the north one), then the left stick pushed left and
// right past its dead zone and the left trigger pulled past its threshold. Each backend names
// its own button for each of the buttons.
enum class PadControl : uint8_t {
  DPAD_LEFT,
  DPAD_RIGHT,
  A,
  B,
  RIGHT_SHOULDER,
  LEFT_SHOULDER,
  Y,
  START,
  BACK,
  STICK_LEFT,
  STICK_RIGHT,
  LEFT_TRIGGER,
};
constexpr int PAD_BUTTONS = int(PadControl::BACK) + 1;  // the buttons come first
constexpr int PAD_CONTROLS = int(PadControl::LEFT_TRIGGER) + 1;

// The virtual-key code (virtual_keys.h) each control gives, in PadControl's order; 0 gives none.
using PadKeys = std::array<uint8_t, PAD_CONTROLS>;

// Sets the keys the pads give. The program sets them at start-up, before it reads its first
// message; until then no pad gives a key. Main thread.
void setPadKeys(const PadKeys& keys);

}  // namespace platform
