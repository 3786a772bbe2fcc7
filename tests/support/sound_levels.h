// The levels the sound tests judge, on samples at the game's rate: the synth rendered offline or
// a recording of what the game played. Plain arithmetic, no device, so the Windows build's tests
// share it. Test thread.
#pragma once

#include <vector>

#include "sound/ski_synth.h"

namespace testsupport {

// The game's rate: the recordings are what it played, frame for frame, with nothing resampled.
constexpr int RECORDING_RATE = sound::DEFAULT_SAMPLE_RATE;

double rmsOf(const std::vector<float>& samples);
float peakOf(const std::vector<float>& samples);
// The RMS of each whole `millis` window of `samples` (RECORDING_RATE).
std::vector<double> windowLevels(const std::vector<float>& samples, int millis);
double medianOf(std::vector<double> values);

}  // namespace testsupport
