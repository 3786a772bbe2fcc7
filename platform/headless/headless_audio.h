// Controls of the headless backend's audio output and pad rumble, for tests: the output keeps
// the render callback and renders only when a test pulls samples, on the test's own thread.
#pragma once

#include <vector>

namespace platform::headless {

// Makes the next openAudioOutput calls fail with `reason` (as a missing device would), or
// succeed again with nullptr.
void failAudioOutput(const char* reason);
// True while an output is open.
bool audioOutputOpen();
// Renders `frames` frames through the open output's callback and appends them (interleaved
// stereo) to collectedAudio(). Does nothing when no output is open.
void pullAudio(int frames);
// Everything pulled since the last clear.
const std::vector<float>& collectedAudio();
void clearCollectedAudio();

// How many times rumblePads was called.
int rumbleCount();
// How many times stopRumble stopped a rumble that was on.
int rumbleStopCount();
// Whether a rumble is on: rumblePads called and stopRumble not since (headless pads have no
// clock, so a rumble never runs out by itself here). Any thread.
bool padsRumbling();

}  // namespace platform::headless
