// The sound output: a device that asks the game for samples from a thread of its own.
//
// The backend's audio thread calls the render callback whenever the device needs the next
// buffer. That callback is real-time code: it must not allocate, take a lock the game's other
// threads hold, or do I/O; it reads what it needs from atomics. The SDL backend opens SDL2's
// audio device (PipeWire, PulseAudio, ALSA, or SDL's disk and dummy drivers); the headless
// backend keeps the callback and renders only when a test pulls samples (platform/headless/
// headless_audio.h).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Fills `frames` frames of interleaved stereo 32-bit float samples (2 * frames floats, -1..1)
// at the sample rate the output was opened with. Called on the audio thread.
using AudioRender = void (*)(void* user, float* stereo, int frames);

// What the game asks the device for, and what it got.
struct AudioFormat {
  // Frames per second: the caller's choice (the game's is sound::DEFAULT_SAMPLE_RATE); an output
  // asked for none refuses to open.
  int sampleRate = 0;
  // Frames per buffer the device asks for at once. 512 at the game's rate is 10.7 ms: a new
  // sound starts about one buffer after the tick that caused it, and the audio thread wakes ~94
  // times a second. An output asked for none refuses to open, as for the rate.
  int bufferFrames = 512;
};

// Opens the default audio output for 32-bit float stereo in exactly `format` (the backend
// converts for the hardware) and starts calling `render(user, ...)` on the audio thread.
// Returns false with a short reason in `error` (no sound device, no server, format refused);
// nothing is then held and the game plays silently. Main thread, at most one output open.
bool openAudioOutput(AudioRender render, void* user, const AudioFormat& format, char* error,
                     size_t errorSize);

// The output device as the log names it, e.g. "SDL audio driver pulseaudio, default device
// Built-in Audio" or "waveOut default device (Microsoft Sound Mapper)": what the backend opens,
// with the device's own name when the system tells one. Main thread, while an output is open.
std::string audioDeviceName();

// Stops the callbacks (none runs after this returns) and closes the device. Does nothing when
// no output is open. Main thread.
void closeAudioOutput();

}  // namespace platform
