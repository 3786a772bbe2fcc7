// The synth's sounds, one small struct each: the wind, the carve (skis on snow), the scrape
// (braking), the thud and the burst of snow of a crash, and the brush of getting up.
//
// SkiSynth (sound/ski_synth.h) owns one of each: once a buffer it aims the lasting sounds at the
// state of the moment and starts the one-shots its counters ask for; then, sample by sample, it
// steps each and mixes what they give. Each keeps its own ramps and filter states. They all
// draw from the synth's one noise generator, in the order the mix steps them, so one sequence
// of states always gives the same samples. Defined in ski_synth.cpp beside the loop that steps
// them, which inlines them.
#pragma once

#include <cstdint>

namespace sound {

// One first-order smoother: moves toward its target by a fixed share per sample.
struct OnePole {
  float value = 0.0f;
  float coefficient = 1.0f;  // share of the distance covered per sample, 0..1
  // Time constant in seconds at `sampleRate` frames per second.
  void setTime(float seconds, int sampleRate);
  float step(float target) { return value += coefficient * (target - value); }
};

// White noise in -1..1 from a generator of the synth's own (the game's random generator never
// notices it).
struct Noise {
  uint32_t state = 0x9E3779B9u;
  float next();
};

// One sample that differs between the ears.
struct StereoSample {
  float left;
  float right;
};

// A one-shot's shape: a linear rise from silence to full, times an exponential fall that
// settles on exactly zero once under -80 dB.
struct Envelope {
  float level = 0.0f;   // the fall: 1 at the start, 0 once over
  float attack = 0.0f;  // the rise: 0 at the start, then up to 1
  float decay = 0.0f;   // share of `level` kept per sample
  float attackStep = 0.0f;
  void setUp(float attackSeconds, float fallSeconds, int sampleRate);
  void start() {
    level = 1.0f;
    attack = 0.0f;
  }
  bool sounding() const { return level > 0.0f; }
  float rise();  // one sample up the rise: the new `attack`
  float fall();  // one sample down the fall: the new `level`
};

// Low-passed noise, louder and brighter with speed, slowly swelling, each ear its own.
struct Wind {
  OnePole level, tone;  // the gain, and the low-pass's coefficient
  float levelTarget = 0.0f, toneTarget = 0.0f;
  float lowLeft = 0.0f, lowRight = 0.0f;        // the low-passes
  float rumbleLeft = 0.0f, rumbleRight = 0.0f;  // what is under the rumble cut
  float gust = 0.0f;
  float gustCoefficient = 0.0f, rumbleCoefficient = 0.0f;
  void setUp(int sampleRate);
  void aim(float speed, int sampleRate);  // speed 0..1
  StereoSample step(Noise& noise);
};

// Skis on snow: a high hiss, louder in a turn and leaning to the turn's side.
struct Carve {
  OnePole level, side;
  float levelTarget = 0.0f, sideTarget = 0.0f;
  float lowLeft = 0.0f, lowRight = 0.0f;  // taken away: what is under the hiss
  float topLeft = 0.0f, topRight = 0.0f;  // the hiss's upper edge
  float highCoefficient = 0.0f, topCoefficient = 0.0f;
  void setUp(int sampleRate);
  void aim(float speed, float turn);  // speed 0..1, turn -1..1 (positive: left)
  StereoSample step(Noise& noise);
};

// Braking: a rough high scrape, the roughness a slow random grain; louder the faster.
struct Scrape {
  OnePole level;
  float levelTarget = 0.0f;
  float low = 0.0f, top = 0.0f, grain = 0.0f;
  float lowCoefficient = 0.0f, topCoefficient = 0.0f, grainCoefficient = 0.0f;
  void setUp(int sampleRate);
  void aim(float speed, bool braking);
  float step(Noise& noise);  // the same in both ears
};

// The crash's low thud, falling in pitch.
struct Thud {
  Envelope envelope;
  float phase = 0.0f, frequency = 0.0f;  // cycles, Hz
  float glide = 0.0f;                    // the frequency's factor per sample
  float rate = 0.0f;                     // frames per second
  void setUp(int sampleRate);
  void start();
  bool sounding() const { return envelope.sounding(); }
  float step();                            // while sounding; the same in both ears
  void passUnheard() { envelope.fall(); }  // a sample of silence: time passes all the same
};

// The crash's burst of snow: low-passed noise that dies away.
struct Burst {
  Envelope envelope;
  float low = 0.0f, lowCoefficient = 0.0f;
  void setUp(int sampleRate);
  void start() { envelope.start(); }
  bool sounding() const { return envelope.sounding(); }
  float step(Noise& noise);  // while sounding; the same in both ears
  void passUnheard() { envelope.fall(); }
};

// Getting up: a short soft brush of band-passed noise.
struct Brush {
  Envelope envelope;
  float low = 0.0f, high = 0.0f;
  float lowCoefficient = 0.0f, highCoefficient = 0.0f;
  void setUp(int sampleRate);
  void start() { envelope.start(); }
  bool sounding() const { return envelope.sounding(); }
  float step(Noise& noise);  // while sounding; the same in both ears
  void passUnheard() { envelope.fall(); }
};

}  // namespace sound
