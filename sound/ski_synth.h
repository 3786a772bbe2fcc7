// The sound of a run, made from nothing but numbers: wind, skis on snow, braking, the crash.
//
// Plain C++ with no device behind it: render() fills a buffer of interleaved stereo floats for
// the state of the moment, so a test or a benchmark renders a sequence of states offline and the
// game's audio callback renders whatever the tick last published. render() allocates nothing,
// locks nothing and does no I/O: it is safe to call from a real-time audio thread. Its noise comes
// from a generator of its own, so the game's random generator never notices it, and two synths fed
// the same states give the same samples.
//
// Every parameter follows its input through a one-pole ramp (a few milliseconds to a few hundred),
// so no change of speed or heading clicks or zips; a soft limiter keeps every sample within
// OUTPUT_CEILING however much is happening at once.
#pragma once

#include <cstdint>

#include "sound/ski_sounds.h"

namespace sound {

constexpr int CHANNELS = 2;                 // interleaved left, right
constexpr int DEFAULT_SAMPLE_RATE = 48000;  // frames per second the game asks the device for
// The soft limiter's ceiling: its curve is straight near zero, bends toward this magnitude and
// never passes it. 0.85 is -1.4 dBFS, under the -1 dBFS the game promises.
constexpr float OUTPUT_CEILING = 0.85f;

// The soft limiter every output sample passes through: about x near zero, bending smoothly
// toward +-OUTPUT_CEILING and never past it (infinities give the ceiling, NaN stays NaN).
float softLimit(float x);

// What the synth listens to: the skier as the tick last saw it.
struct SkiSoundInput {
  float speedShare = 0.0f;  // speed over top speed, 0..1 (values outside are clamped)
  float turnShare = 0.0f;   // how hard the skier turns, -1..1, positive = toward the left
  bool braking = false;     // a moving skier brakes
  uint32_t crashes = 0;     // a counter: each step up starts the crash sound
  uint32_t getUps = 0;      // a counter: each step up starts the get-up cue
};

class SkiSynth {
 public:
  // sampleRate in frames per second, 8000..192000 (others are clamped into that range).
  explicit SkiSynth(int sampleRate = DEFAULT_SAMPLE_RATE);

  // Writes `frames` stereo frames (2 * frames floats) to `out` for `input`, held for the whole
  // buffer. Counters that went up since the last call start their sounds at the buffer's first
  // frame; the first call only takes the counters as they are, and starts muted or held at once
  // when set so (no fade). Any one thread at a time.
  void render(const SkiSoundInput& input, float* out, int frames);

  // The player's switch (M, --mute): muted fades to silence in about 20 ms, unmuted back.
  void setMuted(bool muted) { muted_ = muted; }
  // Held (window minimised, game paused) fades out over about a quarter of a second and back in
  // the same way. Both are plain flags read by render(): call them from its thread, or through
  // an atomic the caller reads before render.
  void setHeld(bool held) { held_ = held; }

  // True once the output has faded to exact zeros with nothing left to play.
  bool silent() const { return master_.value == 0.0f && fadeTarget() == 0.0f; }

  int sampleRate() const { return sampleRate_; }

 private:
  float fadeTarget() const { return muted_ || held_ ? 0.0f : 1.0f; }

  int sampleRate_;
  Noise noise_;
  bool started_ = false;  // render has run once
  uint32_t crashesSeen_ = 0;
  uint32_t getUpsSeen_ = 0;
  bool muted_ = false;
  bool held_ = false;

  // The master fade of mute and hold: quicker for muting than for holding.
  OnePole master_;
  float masterFallCoefficient_ = 1.0f;
  float masterHoldCoefficient_ = 1.0f;

  // The sounds, mixed in this order.
  Wind wind_;
  Carve carve_;
  Scrape scrape_;
  Thud thud_;
  Burst burst_;
  Brush brush_;
};

}  // namespace sound
