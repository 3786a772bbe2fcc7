// The rule every backend's game pads follow: how the left stick and the left trigger become
// presses, and the key messages a pad's changes queue. A backend reads its pads its own way
// (SDL's events, XInput's states) and hands the changes here, so a pad plays the same on every
// system. Which key each control gives is the game's (setPadKeys, platform/pad_keys.h).
//
// Each control of each pad holds its key in the table it shares with the keyboard
// (key_holders.h): a key comes up only when its last holder lets go. Main thread.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/pad_keys.h"
#include "platform/window.h"

namespace platform {

// The analogue controls' thresholds, in SDL's axis units (stick -32768..32767, trigger
// 0..32767). A control counts as pressed past PRESS and as let go again only below RELEASE, so a
// stick resting near the edge does not chatter. Backends whose pads report other units convert
// to these first.
constexpr int STICK_PRESS = 12000;
constexpr int STICK_RELEASE = 9000;
constexpr int TRIGGER_PRESS = 10000;
constexpr int TRIGGER_RELEASE = 7000;

// Pad `pad` (the backend's own number for it) pressed (`down`) or let go of `button` (one of
// the first PAD_BUTTONS controls): a WM_KEYDOWN when the button takes its key, a WM_KEYUP when
// nobody holds the key any more.
void setPadButton(int32_t pad, PadControl button, bool down, WindowHandle window,
                  std::deque<Message>& queue);
// The left stick's x position (left negative): STICK_LEFT or STICK_RIGHT past the dead zone.
void setPadStickX(int32_t pad, int x, WindowHandle window, std::deque<Message>& queue);
// The left trigger's position (0..32767): LEFT_TRIGGER past its threshold.
void setPadLeftTrigger(int32_t pad, int value, WindowHandle window, std::deque<Message>& queue);
// A pad that went lets go of everything it held: the key-ups of the keys nobody else holds, in
// key order.
void releasePadKeys(int32_t pad, WindowHandle window, std::deque<Message>& queue);

}  // namespace platform
