// The headless sound output needs no device: it renders only when a test pulls samples.
#include "platform/headless/headless_audio.h"
#include "tests/platform/common/audio_output_device.h"

namespace testsupport {

std::string readyAudioDevice() {
  platform::headless::failAudioOutput(nullptr);
  return "the headless output (no device needed)";
}

void releaseAudioDevice() {}

}  // namespace testsupport
