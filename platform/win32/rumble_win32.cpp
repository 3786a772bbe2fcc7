#include "platform/rumble.h"

#include "platform/win32/gamepad_win32.h"

namespace platform {

// XInput has no duration: the pad code stops the motors when the time is up.
void rumblePads(uint16_t low, uint16_t high, uint32_t millis) {
  win32::rumbleConnectedPads(low, high, millis);
}

void stopRumble() { win32::stopPadRumble(); }

}  // namespace platform
