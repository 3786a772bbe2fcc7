// waveOut's default device, which under Wine plays through Wine's PulseAudio driver to the server
// the test's script (tests/windows/on_pulse.sh) starts before the test.
#include "tests/platform/common/audio_output_device.h"

namespace testsupport {

std::string readyAudioDevice() { return "waveOut's default device (WAVE_MAPPER)"; }

void releaseAudioDevice() {}

}  // namespace testsupport
