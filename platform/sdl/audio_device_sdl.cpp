// The name of the device SDL plays through: audio_sdl.cpp opens the default device of the
// driver SDL chose (PipeWire, PulseAudio, ALSA, or its disk and dummy drivers).
#include <SDL.h>

#include "platform/audio.h"

namespace platform {

std::string audioDeviceName() {
  const char* driver = SDL_GetCurrentAudioDriver();
  std::string name = std::string("SDL audio driver ") + (driver != nullptr ? driver : "(none)") +
                     ", default device";
#if SDL_VERSION_ATLEAST(2, 24, 0)
  char* device = nullptr;
  SDL_AudioSpec spec{};
  if (SDL_GetDefaultAudioInfo(&device, &spec, 0) == 0 && device != nullptr) {
    name += std::string(" ") + device;
  }
  SDL_free(device);
#endif
  return name;
}

}  // namespace platform
