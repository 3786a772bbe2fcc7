// The SDL sound output plays to a PulseAudio server of the test's own (a null sink) where one can
// be started, as the game's sound tests do; without one, to SDL's dummy audio driver, which
// runs the same opening code with no server behind it, and the log says so.
#include <stdlib.h>

#include <memory>

#include "tests/platform/common/audio_output_device.h"
#include "tests/support/sound_recording.h"

namespace testsupport {
namespace {

std::unique_ptr<PulseServer> pulse;

}  // namespace

std::string readyAudioDevice() {
  pulse = std::make_unique<PulseServer>();
  if (pulse->start()) {
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    return "SDL's pulseaudio driver, to a PulseAudio null sink of the test's own";
  }
  const std::string why = pulse->failure();
  pulse.reset();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return "SDL's dummy driver (no PulseAudio: " + why + ")";
}

void releaseAudioDevice() {
  unsetenv("SDL_AUDIODRIVER");
  if (pulse != nullptr) pulse->stop();
  pulse.reset();
}

}  // namespace testsupport
