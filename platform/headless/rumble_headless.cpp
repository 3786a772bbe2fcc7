// The headless backend has no pads: a rumble is counted, for tests, and felt by nobody. Whether
// a rumble is still on (started and not stopped since) is kept too, so that a test can tell
// whether the pads would still buzz while the report box is up.
#include <atomic>

#include "platform/headless/headless_audio.h"
#include "platform/rumble.h"

namespace platform {

namespace {
std::atomic<int> rumbles{0};
std::atomic<int> stops{0};
std::atomic<bool> rumbling{false};
}  // namespace

void rumblePads(uint16_t, uint16_t, uint32_t) {
  ++rumbles;
  rumbling.store(true);
}

void stopRumble() {
  if (!rumbling.exchange(false)) return;
  ++stops;
}

namespace headless {
int rumbleCount() { return rumbles.load(); }
int rumbleStopCount() { return stops.load(); }
bool padsRumbling() { return rumbling.load(); }
}  // namespace headless

}  // namespace platform
