#include "platform/rumble.h"

namespace platform {

// Pads are not read on Windows yet, so there is none to rumble.
void rumblePads(uint16_t, uint16_t, uint32_t) {}

}  // namespace platform
