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

float decayEnvelope(float& envelope, float decay) {
  envelope *= decay;
  if (envelope < FLUSH) envelope = 0.0f;
  return envelope;
}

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

SkiSynth::SkiSynth(int sampleRate) : sampleRate_(std::clamp(sampleRate, 8000, 192000)) {
  const int rate = sampleRate_;
  windLevel_.setTime(0.08f, rate);
  windTone_.setTime(0.08f, rate);
  carveLevel_.setTime(0.03f, rate);
  carveSide_.setTime(0.06f, rate);
  brakeLevel_.setTime(0.02f, rate);
  masterFallCoefficient_ = lowPassCoefficient(1.0f / (TWO_PI * MUTE_TIME), rate);
  masterHoldCoefficient_ = lowPassCoefficient(1.0f / (TWO_PI * HOLD_TIME), rate);
  master_.coefficient = masterFallCoefficient_;
  master_.value = 1.0f;
  windTone_.value = lowPassCoefficient(WIND_DARK_HZ, rate);
  gustCoefficient_ = lowPassCoefficient(GUST_HZ, rate);
  rumbleCoefficient_ = lowPassCoefficient(WIND_RUMBLE_HZ, rate);
  carveHighCoefficient_ = lowPassCoefficient(CARVE_LOW_HZ, rate);
  carveTopCoefficient_ = lowPassCoefficient(CARVE_TOP_HZ, rate);
  brakeLowCoefficient_ = lowPassCoefficient(BRAKE_LOW_HZ, rate);
  brakeTopCoefficient_ = lowPassCoefficient(BRAKE_TOP_HZ, rate);
  grainCoefficient_ = lowPassCoefficient(GRAIN_HZ, rate);
  burstLowCoefficient_ = lowPassCoefficient(BURST_HZ, rate);
  brushLowCoefficient_ = lowPassCoefficient(BRUSH_LOW_HZ, rate);
  brushHighCoefficient_ = lowPassCoefficient(BRUSH_TOP_HZ, rate);
  const float perSecond = static_cast<float>(rate);
  thudDecay_ = std::exp(-1.0f / (THUD_TIME * perSecond));
  thudGlide_ = std::pow(THUD_END_RATIO, 1.0f / (THUD_TIME * perSecond));
  burstDecay_ = std::exp(-1.0f / (BURST_TIME * perSecond));
  brushDecay_ = std::exp(-1.0f / (BRUSH_TIME * perSecond));
  attackStep_ = 1.0f / (CRASH_ATTACK * perSecond);
  brushAttackStep_ = 1.0f / (BRUSH_ATTACK * perSecond);
}

float SkiSynth::noise() {
  // xorshift32: fast, and enough for noise that only an ear hears.
  uint32_t x = noiseState_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  noiseState_ = x;
  return static_cast<float>(static_cast<int32_t>(x)) * (1.0f / 2147483648.0f);
}

void SkiSynth::startCrash() {
  thudEnvelope_ = 1.0f;
  thudAttack_ = 0.0f;
  thudFrequency_ = THUD_START_HZ;
  thudPhase_ = 0.0f;
  burstEnvelope_ = 1.0f;
  burstAttack_ = 0.0f;
}

void SkiSynth::startGetUp() {
  brushEnvelope_ = 1.0f;
  brushAttack_ = 0.0f;
}

void SkiSynth::render(const SkiSoundInput& input, float* out, int frames) {
  if (frames <= 0 || out == nullptr) return;
  if (!started_) {
    // The first buffer starts where the switches are: a synth muted from the start never
    // sounds, and counters from before it started play nothing.
    crashesSeen_ = input.crashes;
    getUpsSeen_ = input.getUps;
    master_.value = fadeTarget();
    started_ = true;
  }
  if (input.crashes != crashesSeen_) startCrash();
  if (input.getUps != getUpsSeen_) startGetUp();
  crashesSeen_ = input.crashes;
  getUpsSeen_ = input.getUps;

  // Targets for this buffer, from the state of the moment.
  const float speed = std::clamp(std::isfinite(input.speedShare) ? input.speedShare : 0.0f, 0.0f,
                                 1.0f);
  const float turn = std::clamp(std::isfinite(input.turnShare) ? input.turnShare : 0.0f, -1.0f,
                                1.0f);
  const float tone = lowPassCoefficient(
      WIND_DARK_HZ + (WIND_BRIGHT_HZ - WIND_DARK_HZ) * speed * speed, sampleRate_);
  // A one-pole low-pass keeps sqrt(a / (2 - a)) of white noise's level; the wind gets that back
  // so that its brightness and its loudness are set apart.
  const float windTarget = WIND_LEVEL * speed * std::sqrt(speed) * std::sqrt((2.0f - tone) / tone);
  const float carveTarget = speed > 0.0f
                                ? CARVE_LEVEL * speed *
                                      (CARVE_STRAIGHT + (1.0f - CARVE_STRAIGHT) * std::fabs(turn))
                                : 0.0f;
  const float brakeTarget = input.braking ? BRAKE_LEVEL * std::sqrt(speed) : 0.0f;
  const float masterTarget = fadeTarget();
  master_.coefficient = held_ ? masterHoldCoefficient_ : masterFallCoefficient_;

  for (int i = 0; i < frames; ++i) {
    float* const frame = out + static_cast<ptrdiff_t>(CHANNELS) * i;
    const float master = rampLevel(master_, masterTarget);
    if (master == 0.0f) {
      // Silent: the output is exact zeros, and the sounds of the moment run on unheard.
      decayEnvelope(thudEnvelope_, thudDecay_);
      decayEnvelope(burstEnvelope_, burstDecay_);
      decayEnvelope(brushEnvelope_, brushDecay_);
      frame[0] = 0.0f;
      frame[1] = 0.0f;
      continue;
    }
    float left = 0.0f;
    float right = 0.0f;

    // Wind: low-passed noise, brighter and louder with speed, slowly swelling, each ear its own.
    const float windLevel = rampLevel(windLevel_, windTarget);
    const float windTone = windTone_.step(tone);
    const float gust = std::clamp(lowPass(gust_, noise(), gustCoefficient_) * 100.0f, -1.0f, 1.0f);
    {
      const float l = lowPass(windLowL_[0], noise(), windTone);
      const float r = lowPass(windLowR_[0], noise(), windTone);
      const float lowL = l - lowPass(windRumbleL_, l, rumbleCoefficient_);
      const float lowR = r - lowPass(windRumbleR_, r, rumbleCoefficient_);
      const float level = windLevel * (1.0f + GUST_DEPTH * gust);
      left += level * lowL;
      right += level * lowR;
    }

    // Skis on snow: a high hiss, louder in a turn and leaning to its side.
    const float carveLevel = rampLevel(carveLevel_, carveTarget);
    const float side = carveSide_.step(turn);
    {
      const float l = noise();
      const float r = noise();
      const float highL = l - lowPass(carveLowL_, l, carveHighCoefficient_);
      const float highR = r - lowPass(carveLowR_, r, carveHighCoefficient_);
      left += carveLevel * (1.0f + CARVE_SPREAD * side) *
              lowPass(carveTopL_, highL, carveTopCoefficient_);
      right += carveLevel * (1.0f - CARVE_SPREAD * side) *
               lowPass(carveTopR_, highR, carveTopCoefficient_);
    }

    // Braking: a rough high scrape, the roughness a slow random grain.
    const float brakeLevel = rampLevel(brakeLevel_, brakeTarget);
    {
      const float n = noise();
      const float high = n - lowPass(brakeLow_, n, brakeLowCoefficient_);
      const float scrape = lowPass(brakeTop_, high, brakeTopCoefficient_);
      const float grain = std::fabs(lowPass(brakeGrain_, noise(), grainCoefficient_)) * 8.0f;
      const float value = brakeLevel * scrape * (0.4f + std::min(grain, 1.6f));
      left += value;
      right += value;
    }

    // The crash: a thud falling in pitch and a burst of snow, both faded in over a few
    // milliseconds so their start does not click.
    if (thudEnvelope_ > 0.0f) {
      thudAttack_ = std::min(1.0f, thudAttack_ + attackStep_);
      const float value = THUD_LEVEL * thudAttack_ * decayEnvelope(thudEnvelope_, thudDecay_) *
                          std::sin(TWO_PI * thudPhase_);
      thudPhase_ += thudFrequency_ / static_cast<float>(sampleRate_);
      if (thudPhase_ >= 1.0f) thudPhase_ -= 1.0f;
      thudFrequency_ *= thudGlide_;
      left += value;
      right += value;
    }
    if (burstEnvelope_ > 0.0f) {
      burstAttack_ = std::min(1.0f, burstAttack_ + attackStep_);
      const float burst = lowPass(burstLow_, noise(), burstLowCoefficient_);
      const float value = BURST_LEVEL * burstAttack_ * decayEnvelope(burstEnvelope_, burstDecay_) *
                          burst;
      left += value;
      right += value;
    }
    // Getting up: a short soft brush of snow.
    if (brushEnvelope_ > 0.0f) {
      brushAttack_ = std::min(1.0f, brushAttack_ + brushAttackStep_);
      const float n = noise();
      const float band = lowPass(brushHigh_, n, brushHighCoefficient_) -
                         lowPass(brushLow_, n, brushLowCoefficient_);
      const float value = BRUSH_LEVEL * brushAttack_ * decayEnvelope(brushEnvelope_, brushDecay_) *
                          band;
      left += value;
      right += value;
    }

    frame[0] = softLimit(master * left);
    frame[1] = softLimit(master * right);
  }
}

}  // namespace sound
