#include "app/game_sound.h"

#include <chrono>
#include <string>

#include "app/game_log.h"
#include "app/sound_input.h"
#include "game/pause.h"
#include "game/sound_cues.h"
#include "platform/audio.h"
#include "platform/rumble.h"
#include "sound/ski_synth.h"

namespace {

std::atomic<bool> muted{false};
std::atomic<bool> heldWhileMinimised{false};
// Set by the audio thread after each buffer: the synth has faded to exact zeros.
std::atomic<bool> renderedSilence{false};
std::atomic<int64_t> crashHandedNanos{0};

// Main thread only.
bool running = false;        // between startGameSound and stopGameSound
bool outputOpen = false;     // the device is open and its thread calls renderSound
bool outputRefused = false;  // opening failed: the rest of the run is silent
bool deviceLogged = false;   // the log has named the device (once a run, not at every reopening)

// Touched only by the audio thread while the output is open, and by the main thread before it
// opens and after it closes.
sound::SkiSynth synth;
bool firstBuffer = true;  // the synth's first buffer since the device opened
uint32_t crashesRendered = 0;

bool heldNow() { return isPaused() || heldWhileMinimised.load(std::memory_order_relaxed); }

// The audio thread's callback: the tick's cues in, samples out.
void renderSound(void*, float* stereo, int frames) {
  constexpr auto relaxed = std::memory_order_relaxed;
  const sound::SkiSoundInput input = soundInputOf(soundCues);
  synth.setMuted(muted.load(relaxed));
  // The game's own pause, read where it is kept: however the game was paused, it is not heard.
  synth.setHeld(firstBuffer || heldNow());
  synth.render(input, stereo, frames);
  firstBuffer = false;
  renderedSilence.store(synth.silent(), relaxed);
  if (input.crashes != crashesRendered) {
    crashesRendered = input.crashes;
    crashHandedNanos.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count(),
                           relaxed);
  }
}

// Opens the device with a fresh synth that fades in from silence. False, with one line on
// standard error, when there is no device; the game then plays on silently and never asks
// again.
bool openOutput() {
  platform::AudioFormat format;
  format.sampleRate = sound::DEFAULT_SAMPLE_RATE;
  // A fresh synth: the crashes and get-ups of the time the device was closed are not played
  // late, and nothing of an old sound is left to sound. Its first buffer is held, so it is
  // silence and the sound fades in from there.
  synth = sound::SkiSynth(format.sampleRate);
  firstBuffer = true;
  crashesRendered = soundCues.crashes.load();
  renderedSilence.store(false);
  char error[256] = "";
  if (!platform::openAudioOutput(renderSound, nullptr, format, error, sizeof error)) {
    // The log's own line first, with the others that open it; then the terminal's.
    if (!deviceLogged) logLine(std::string("sound: none (") + error + ")");
    deviceLogged = true;
    sayError(std::string("tarnavel: no sound (") + error + "); playing silently");
    outputRefused = true;
    return false;
  }
  if (!deviceLogged) logLine("sound: " + platform::audioDeviceName());
  deviceLogged = true;
  outputOpen = true;
  return true;
}

void closeOutput() {
  platform::closeAudioOutput();
  outputOpen = false;
}

}  // namespace

bool startGameSound(bool startMuted) {
  muted.store(startMuted);
  if (running) return !outputRefused;
  running = true;
  outputRefused = false;
  deviceLogged = false;
  if (startMuted) logLine("sound: muted (--mute); the device opens when M turns the sound on");
  // Muted from the start, the device is opened only once M asks for the sound.
  return startMuted || openOutput();
}

void stopGameSound() {
  if (outputOpen) closeOutput();
  running = false;
}

void updateSoundOutput() {
  if (!running || outputRefused) return;
  if (outputOpen) {
    // Closed, not only paused: a paused SDL device's thread still wakes for every buffer it
    // fills with silence.
    if (heldNow() && renderedSilence.load()) closeOutput();
  } else if (!heldNow() && !muted.load()) {
    openOutput();
  }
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
