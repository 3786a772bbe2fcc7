#include "app/game_sound.h"

#include <chrono>
#include <cstdio>

#include "app/sound_input.h"
#include "game/pause.h"
#include "game/sound_cues.h"
#include "platform/audio.h"
#include "platform/rumble.h"
#include "sound/ski_synth.h"

namespace {

std::atomic<bool> muted{false};
std::atomic<bool> heldWhileMinimised{false};
std::atomic<int64_t> crashHandedNanos{0};
bool playing = false;  // main thread only

// Touched only by the audio thread while the output is open, and by the main thread before it
// opens and after it closes.
sound::SkiSynth synth;
uint32_t crashesRendered = 0;

// The audio thread's callback: the tick's cues in, samples out.
void renderSound(void*, float* stereo, int frames) {
  constexpr auto relaxed = std::memory_order_relaxed;
  const sound::SkiSoundInput input = soundInputOf(soundCues);
  synth.setMuted(muted.load(relaxed));
  // The game's own pause, read where it is kept: however the game was paused, it is not heard.
  synth.setHeld(isPaused() || heldWhileMinimised.load(relaxed));
  synth.render(input, stereo, frames);
  if (input.crashes != crashesRendered) {
    crashesRendered = input.crashes;
    crashHandedNanos.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count(),
                           relaxed);
  }
}

}  // namespace

bool startGameSound(bool startMuted) {
  muted.store(startMuted);
  if (playing) return true;
  platform::AudioFormat format;
  format.sampleRate = sound::DEFAULT_SAMPLE_RATE;
  synth = sound::SkiSynth(format.sampleRate);
  crashesRendered = soundCues.crashes.load();
  char error[256] = "";
  if (!platform::openAudioOutput(renderSound, nullptr, format, error, sizeof error)) {
    std::fprintf(stderr, "tarnavel: no sound (%s); playing silently\n", error);
    return false;
  }
  playing = true;
  return true;
}

void stopGameSound() {
  if (!playing) return;
  platform::closeAudioOutput();
  playing = false;
}

void toggleSoundMuted() { muted.store(!muted.load()); }

bool soundMuted() { return muted.load(); }

void setSoundMinimised(bool minimised) { heldWhileMinimised.store(minimised); }

void rumbleOnCrash() {
  // A short heavy jolt: both motors, the low one stronger.
  constexpr uint16_t LOW = 0xC000;
  constexpr uint16_t HIGH = 0x6000;
  constexpr uint32_t MILLIS = 250;
  static uint32_t crashesFelt = soundCues.crashes.load();
  const uint32_t crashes = soundCues.crashes.load(std::memory_order_relaxed);
  if (crashes == crashesFelt) return;
  crashesFelt = crashes;
  platform::rumblePads(LOW, HIGH, MILLIS);
}

int64_t soundCrashHandedNanos() { return crashHandedNanos.load(std::memory_order_relaxed); }
