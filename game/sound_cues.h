// What the tick tells the sound: a few values the audio thread reads without the game lock.
//
// The tick writes them at the end of every simulationTick (publishSoundCues); the audio callback
// (app/game_sound.cpp) reads them with relaxed loads. Publishing draws nothing from the random
// generator and changes no game variable, so a run and its replay are the same with sound on,
// off or absent. Nothing in game/ makes a sound: this is the whole of the tick's side.
#pragma once

#include <atomic>
#include <cstdint>

struct SoundCues {
  std::atomic<float> speedShare{0.0f};  // speed / TOP_SPEED, 0..1
  // How hard the last tick turned: its heading change over the net change of a held arrow
  // (TURN_RATE - HEADING_RETURN), clamped to -1..1; positive = toward the left.
  std::atomic<float> turnShare{0.0f};
  std::atomic<uint8_t> braking{0};   // 1 while a moving skier brakes (Down or Shift)
  std::atomic<uint32_t> crashes{0};  // +1 in the tick that knocks the skier over; wraps
  std::atomic<uint32_t> getUps{0};   // +1 in the tick that puts the skier back on its feet
};

// The one set of cues. Written only by the thread running simulationTick, read by any.
extern SoundCues soundCues;

// What a tick saw before it ran: taken at its start so that its end can tell what changed.
struct SoundCueTickStart {
  float heading;
  int16_t crashTimer;
};

// A tick's first and last steps, on the tick's thread. Read the game state the tick holds
// (gameLock, or the only thread) and store into soundCues; `braking` is what the tick's brake
// reading said.
SoundCueTickStart beginSoundCues();
void publishSoundCues(const SoundCueTickStart& start, bool braking);
