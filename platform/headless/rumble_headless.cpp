// The headless backend has no pads: a rumble is counted, for tests, and felt by nobody.
#include "platform/headless/headless_audio.h"
#include "platform/rumble.h"

namespace platform {

namespace {
int rumbles = 0;
}  // namespace

void rumblePads(uint16_t, uint16_t, uint32_t) { ++rumbles; }

namespace headless {
int rumbleCount() { return rumbles; }
}  // namespace headless

}  // namespace platform
