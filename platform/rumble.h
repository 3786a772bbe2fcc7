// A game pad's rumble: the game's crash felt in the player's hands, on the pads that can.
#pragma once

#include <cstdint>

namespace platform {

// Rumbles every open pad that has rumble motors for `millis` milliseconds, the low-frequency
// (heavy) motor at `low` and the high-frequency one at `high` (0..65535). Pads without motors,
// or no pads, are left alone. Main thread.
void rumblePads(uint16_t low, uint16_t high, uint32_t millis);

// Stops every pad's motors now, whatever time the last rumble had left, so that nothing buzzes
// on in the player's hands once the run stands still: the pause, the game's window going, the
// end of the run before its report box. Does nothing when no pad rumbles; harmless to call
// again. Main thread.
void stopRumble();

}  // namespace platform
