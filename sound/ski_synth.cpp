#include "sound/ski_synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sound {

namespace {

constexpr float TWO_PI = 6.28318530718f;

// Levels, chosen by ear: at top speed the wind and the skis are a bed some 20 dB under the
// crash, so the crash stands out and the limiter rarely works.
constexpr float WIND_LEVEL = 0.1f;         // at top speed, before the brightness compensation
constexpr float WIND_DARK_HZ = 200.0f;     // the wind's low-pass at a crawl ..
constexpr float WIND_BRIGHT_HZ = 2400.0f;  // .. and at top speed
constexpr float WIND_RUMBLE_HZ = 60.0f;    // what is below this is taken out (no DC, no rumble)
constexpr float GUST_HZ = 0.4f;            // the wind's slow swell
constexpr float GUST_DEPTH = 0.15f;
constexpr float CARVE_LEVEL = 0.22f;    // skis on snow at top speed in a full turn
constexpr float CARVE_STRAIGHT = 0.2f;  // share of that while running straight
constexpr float CARVE_SPREAD = 0.6f;    // how far the hiss leans to the turning side
constexpr float CARVE_LOW_HZ = 1500.0f;
constexpr float CARVE_TOP_HZ = 8000.0f;
constexpr float BRAKE_LEVEL = 0.4f;
constexpr float BRAKE_LOW_HZ = 2000.0f;
constexpr float BRAKE_TOP_HZ = 7000.0f;
constexpr float GRAIN_HZ = 40.0f;  // the scrape's roughness
constexpr float THUD_LEVEL = 0.5f;
constexpr float THUD_START_HZ = 90.0f;
constexpr float THUD_END_RATIO = 0.5f;  // the thud's pitch falls by this over its time constant
constexpr float THUD_TIME = 0.15f;      // seconds to fall to 1/e
constexpr float BURST_LEVEL = 0.9f;
constexpr float BURST_HZ = 1500.0f;
constexpr float BURST_TIME = 0.3f;
constexpr float CRASH_ATTACK = 0.003f;  // seconds to full level: quick, but not a click
constexpr float BRUSH_LEVEL = 0.25f;
constexpr float BRUSH_LOW_HZ = 500.0f;
constexpr float BRUSH_TOP_HZ = 2500.0f;
constexpr float BRUSH_ATTACK = 0.025f;
constexpr float BRUSH_TIME = 0.08f;
constexpr float FLUSH = 1e-4f;       // a fading level this small (-80 dB) is zero
constexpr float MUTE_TIME = 0.015f;  // seconds: M fades out quickly but without a click
constexpr float HOLD_TIME = 0.12f;   // minimised or paused: a gentle fade

// Share of the way a one-pole low-pass at `hz` moves per sample.
float lowPassCoefficient(float hz, int sampleRate) {
  return 1.0f - std::exp(-TWO_PI * hz / static_cast<float>(sampleRate));
}

float lowPass(float& state, float input, float coefficient) {
  return state += coefficient * (input - state);
}

// Ramps a level toward its target and settles it on exactly zero once it has faded out, so a
// quiet synth writes exact zeros.
float rampLevel(OnePole& level, float target) {
  const float value = level.step(target);
  if (target == 0.0f && std::fabs(value) < FLUSH) level.value = 0.0f;
  return level.value;
}

// One frame's sum of the sounds, left and right.
struct Mix {
  float left = 0.0f;
  float right = 0.0f;
  void add(StereoSample sample) {
    left += sample.left;
    right += sample.right;
  }
  void add(float both) {
    left += both;
    right += both;
  }
};

}  // namespace

float softLimit(float x) {
  // A rational curve close to tanh, in units of the ceiling: straight near zero, flat from +-3
  // on. Just under +-3 the curve's rounding can land a float past the ceiling: clamped.
  const float u = x / OUTPUT_CEILING;
  if (u >= 3.0f) return OUTPUT_CEILING;
  if (u <= -3.0f) return -OUTPUT_CEILING;
  const float u2 = u * u;
  return std::clamp(OUTPUT_CEILING * u * (27.0f + u2) / (27.0f + 9.0f * u2), -OUTPUT_CEILING,
                    OUTPUT_CEILING);
}

void OnePole::setTime(float seconds, int sampleRate) {
  coefficient = 1.0f - std::exp(-1.0f / (seconds * static_cast<float>(sampleRate)));
}

float Noise::next() {
  // xorshift32: fast, and enough for noise that only an ear hears.
  uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return static_cast<float>(static_cast<int32_t>(x)) * (1.0f / 2147483648.0f);
}

void Envelope::setUp(float attackSeconds, float fallSeconds, int sampleRate) {
  const float perSecond = static_cast<float>(sampleRate);
  decay = std::exp(-1.0f / (fallSeconds * perSecond));
  attackStep = 1.0f / (attackSeconds * perSecond);
}

float Envelope::rise() { return attack = std::min(1.0f, attack + attackStep); }

float Envelope::fall() {
  level *= decay;
  if (level < FLUSH) level = 0.0f;
  return level;
}

// The wind.

void Wind::setUp(int sampleRate) {
  level.setTime(0.08f, sampleRate);
  tone.setTime(0.08f, sampleRate);
  tone.value = lowPassCoefficient(WIND_DARK_HZ, sampleRate);
  gustCoefficient = lowPassCoefficient(GUST_HZ, sampleRate);
  rumbleCoefficient = lowPassCoefficient(WIND_RUMBLE_HZ, sampleRate);
}

void Wind::aim(float speed, int sampleRate) {
  toneTarget = lowPassCoefficient(WIND_DARK_HZ + (WIND_BRIGHT_HZ - WIND_DARK_HZ) * speed * speed,
                                  sampleRate);
  // A one-pole low-pass keeps sqrt(a / (2 - a)) of white noise's level; the wind gets that back
  // so that its brightness and its loudness are set apart.
  levelTarget = WIND_LEVEL * speed * std::sqrt(speed) * std::sqrt((2.0f - toneTarget) / toneTarget);
}

StereoSample Wind::step(Noise& noise) {
  const float gain = rampLevel(level, levelTarget);
  const float coefficient = tone.step(toneTarget);
  const float swell = std::clamp(lowPass(gust, noise.next(), gustCoefficient) * 100.0f, -1.0f,
                                 1.0f);
  const float l = lowPass(lowLeft, noise.next(), coefficient);
  const float r = lowPass(lowRight, noise.next(), coefficient);
  const float lowL = l - lowPass(rumbleLeft, l, rumbleCoefficient);
  const float lowR = r - lowPass(rumbleRight, r, rumbleCoefficient);
  const float swollen = gain * (1.0f + GUST_DEPTH * swell);
  return {swollen * lowL, swollen * lowR};
}

// The carve.

void Carve::setUp(int sampleRate) {
  level.setTime(0.03f, sampleRate);
  side.setTime(0.06f, sampleRate);
  highCoefficient = lowPassCoefficient(CARVE_LOW_HZ, sampleRate);
  topCoefficient = lowPassCoefficient(CARVE_TOP_HZ, sampleRate);
}

void Carve::aim(float speed, float turn) {
  levelTarget = speed > 0.0f ? CARVE_LEVEL * speed *
                                   (CARVE_STRAIGHT + (1.0f - CARVE_STRAIGHT) * std::fabs(turn))
                             : 0.0f;
  sideTarget = turn;
}

StereoSample Carve::step(Noise& noise) {
  const float gain = rampLevel(level, levelTarget);
  const float lean = side.step(sideTarget);
  const float l = noise.next();
  const float r = noise.next();
  const float highL = l - lowPass(lowLeft, l, highCoefficient);
  const float highR = r - lowPass(lowRight, r, highCoefficient);
  return {gain * (1.0f + CARVE_SPREAD * lean) * lowPass(topLeft, highL, topCoefficient),
          gain * (1.0f - CARVE_SPREAD * lean) * lowPass(topRight, highR, topCoefficient)};
}

// The scrape.

void Scrape::setUp(int sampleRate) {
  level.setTime(0.02f, sampleRate);
  lowCoefficient = lowPassCoefficient(BRAKE_LOW_HZ, sampleRate);
  topCoefficient = lowPassCoefficient(BRAKE_TOP_HZ, sampleRate);
  grainCoefficient = lowPassCoefficient(GRAIN_HZ, sampleRate);
}

void Scrape::aim(float speed, bool braking) {
  levelTarget = braking ? BRAKE_LEVEL * std::sqrt(speed) : 0.0f;
}

float Scrape::step(Noise& noise) {
  const float gain = rampLevel(level, levelTarget);
  const float n = noise.next();
  const float high = n - lowPass(low, n, lowCoefficient);
  const float scrape = lowPass(top, high, topCoefficient);
  const float rough = std::fabs(lowPass(grain, noise.next(), grainCoefficient)) * 8.0f;
  return gain * scrape * (0.4f + std::min(rough, 1.6f));
}

// The crash: a thud falling in pitch and a burst of snow, both faded in over a few milliseconds
// so that their start does not click.

void Thud::setUp(int sampleRate) {
  envelope.setUp(CRASH_ATTACK, THUD_TIME, sampleRate);
  rate = static_cast<float>(sampleRate);
  glide = std::pow(THUD_END_RATIO, 1.0f / (THUD_TIME * rate));
}

void Thud::start() {
  envelope.start();
  frequency = THUD_START_HZ;
  phase = 0.0f;
}

float Thud::step() {
  const float attack = envelope.rise();
  const float value = THUD_LEVEL * attack * envelope.fall() * std::sin(TWO_PI * phase);
  phase += frequency / rate;
  if (phase >= 1.0f) phase -= 1.0f;
  frequency *= glide;
  return value;
}

void Burst::setUp(int sampleRate) {
  envelope.setUp(CRASH_ATTACK, BURST_TIME, sampleRate);
  lowCoefficient = lowPassCoefficient(BURST_HZ, sampleRate);
}

float Burst::step(Noise& noise) {
  const float attack = envelope.rise();
  const float snow = lowPass(low, noise.next(), lowCoefficient);
  return BURST_LEVEL * attack * envelope.fall() * snow;
}

// Getting up.

void Brush::setUp(int sampleRate) {
  envelope.setUp(BRUSH_ATTACK, BRUSH_TIME, sampleRate);
  lowCoefficient = lowPassCoefficient(BRUSH_LOW_HZ, sampleRate);
  highCoefficient = lowPassCoefficient(BRUSH_TOP_HZ, sampleRate);
}

float Brush::step(Noise& noise) {
  const float attack = envelope.rise();
  const float n = noise.next();
  const float band = lowPass(high, n, highCoefficient) - lowPass(low, n, lowCoefficient);
  return BRUSH_LEVEL * attack * envelope.fall() * band;
}

// The synth.

SkiSynth::SkiSynth(int sampleRate) : sampleRate_(std::clamp(sampleRate, 8000, 192000)) {
  const int rate = sampleRate_;
  masterFallCoefficient_ = lowPassCoefficient(1.0f / (TWO_PI * MUTE_TIME), rate);
  masterHoldCoefficient_ = lowPassCoefficient(1.0f / (TWO_PI * HOLD_TIME), rate);
  master_.coefficient = masterFallCoefficient_;
  master_.value = 1.0f;
  wind_.setUp(rate);
  carve_.setUp(rate);
  scrape_.setUp(rate);
  thud_.setUp(rate);
  burst_.setUp(rate);
  brush_.setUp(rate);
}

// Flattened: every sound's step inlines into the loop, which keeps the mix as quick as one long
// loop would be (GCC and Clang; other compilers ignore the attribute).
[[gnu::flatten]] void SkiSynth::render(const SkiSoundInput& input, float* out, int frames) {
  if (frames <= 0 || out == nullptr) return;
  if (!started_) {
    // The first buffer starts where the switches are: a synth muted from the start never
    // sounds, and counters from before it started play nothing.
    crashesSeen_ = input.crashes;
    getUpsSeen_ = input.getUps;
    master_.value = fadeTarget();
    started_ = true;
  }
  if (input.crashes != crashesSeen_) {
    thud_.start();
    burst_.start();
  }
  if (input.getUps != getUpsSeen_) brush_.start();
  crashesSeen_ = input.crashes;
  getUpsSeen_ = input.getUps;

  // The state of the moment, for this whole buffer.
  const float speed = std::clamp(std::isfinite(input.speedShare) ? input.speedShare : 0.0f, 0.0f,
                                 1.0f);
  const float turn = std::clamp(std::isfinite(input.turnShare) ? input.turnShare : 0.0f, -1.0f,
                                1.0f);
  wind_.aim(speed, sampleRate_);
  carve_.aim(speed, turn);
  scrape_.aim(speed, input.braking);
  const float masterTarget = fadeTarget();
  master_.coefficient = held_ ? masterHoldCoefficient_ : masterFallCoefficient_;

  for (int i = 0; i < frames; ++i) {
    float* const frame = out + static_cast<ptrdiff_t>(CHANNELS) * i;
    const float master = rampLevel(master_, masterTarget);
    if (master == 0.0f) {
      // Silent: the output is exact zeros, and the one-shots of the moment run on unheard.
      thud_.passUnheard();
      burst_.passUnheard();
      brush_.passUnheard();
      frame[0] = 0.0f;
      frame[1] = 0.0f;
      continue;
    }
    // Each sound adds its sample, in a fixed order (they share the noise); a one-shot only
    // while it sounds.
    Mix mix;
    mix.add(wind_.step(noise_));
    mix.add(carve_.step(noise_));
    mix.add(scrape_.step(noise_));
    if (thud_.sounding()) mix.add(thud_.step());
    if (burst_.sounding()) mix.add(burst_.step(noise_));
    if (brush_.sounding()) mix.add(brush_.step(noise_));
    frame[0] = softLimit(master * mix.left);
    frame[1] = softLimit(master * mix.right);
  }
}

}  // namespace sound
