// The audio output on SDL2: one device opened with a callback. SDL's audio thread calls the
// callback, which hands SDL's buffer to the game's render function unchanged (the device runs in
// the game's own format: float stereo, SDL converts for the hardware).
#include <SDL.h>

#include <cstdio>

#include "platform/audio.h"
#include "platform/common/audio_format.h"

namespace platform {

namespace {

SDL_AudioDeviceID device = 0;
AudioRender renderFunction = nullptr;
void* renderUser = nullptr;

// SDL's audio thread. Nothing here allocates, locks or blocks.
void SDLCALL fillBuffer(void*, Uint8* stream, int length) {
  const int frames = length / static_cast<int>(2 * sizeof(float));
  renderFunction(renderUser, reinterpret_cast<float*>(stream), frames);
}

}  // namespace

bool openAudioOutput(AudioRender render, void* user, const AudioFormat& format, char* error,
                     size_t errorSize) {
  // Checked before SDL is asked: SDL would open a device at a rate and a buffer size of its
  // own choosing for a format that names none.
  if (!backend::audioOutputMayOpen(device != 0, render, error, errorSize) ||
      !backend::audioFormatUsable(format, error, errorSize)) {
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::snprintf(error, errorSize, "%s", SDL_GetError());
    return false;
  }
  renderFunction = render;
  renderUser = user;
  SDL_AudioSpec want{};
  want.freq = format.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(format.bufferFrames);
  want.callback = fillBuffer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts rate, format and channels for the device and calls back
  // with buffers of exactly the size asked, so the synth and the latency are what we chose.
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    std::snprintf(error, errorSize, "%s", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    renderFunction = nullptr;
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void closeAudioOutput() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);  // waits for a running callback; none starts after it
  device = 0;
  renderFunction = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
