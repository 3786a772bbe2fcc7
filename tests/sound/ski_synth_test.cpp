// The synth rendered offline: sequences of states in, samples out, measured the way an ear would
// judge them (levels in bands and in short windows).
#include "sound/ski_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/sound_levels.h"

namespace {

using sound::SkiSoundInput;
using sound::SkiSynth;
using testsupport::windowLevels;

constexpr int RATE = sound::DEFAULT_SAMPLE_RATE;
constexpr int TICK_FRAMES = RATE / 1000;       // the game publishes a state every millisecond
constexpr double PI = 3.14159265358979323846;  // M_PI is a POSIX extension, not standard C++

// Interleaved stereo samples and what is measured on them.
struct Stereo {
  std::vector<float> samples;
  size_t frames() const { return samples.size() / 2; }
  std::vector<float> channel(int c, size_t from = 0, size_t to = SIZE_MAX) const {
    std::vector<float> out;
    to = std::min(to, frames());
    for (size_t i = from; i < to; ++i) out.push_back(samples[2 * i + c]);
    return out;
  }
  std::vector<float> mono(size_t from = 0, size_t to = SIZE_MAX) const {
    std::vector<float> out;
    to = std::min(to, frames());
    for (size_t i = from; i < to; ++i) out.push_back(0.5f * (samples[2 * i] + samples[2 * i + 1]));
    return out;
  }
};

// Renders `millis` milliseconds of one state, a tick's worth at a time as the game would.
void render(SkiSynth& synth, const SkiSoundInput& input, int millis, Stereo& into) {
  for (int tick = 0; tick < millis; ++tick) {
    const size_t start = into.samples.size();
    into.samples.resize(start + size_t{2} * TICK_FRAMES);
    synth.render(input, into.samples.data() + start, TICK_FRAMES);
  }
}

// Samples [from, to) of a signal.
std::vector<float> slice(const std::vector<float>& x, size_t from, size_t to) {
  to = std::min(to, x.size());
  if (from >= to) return {};
  return std::vector<float>(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(to));
}

double decibels(double ratio) { return 20.0 * std::log10(ratio); }

// An RBJ biquad, high- or low-pass with Q = 0.707, run over a signal: what is above or below a
// frequency.
std::vector<float> filtered(const std::vector<float>& x, double hz, bool high) {
  const double w = 2.0 * PI * hz / RATE;
  const double alpha = std::sin(w) / (2.0 * 0.7071);
  const double c = std::cos(w);
  double b0, b1, b2;
  if (high) {
    b0 = (1 + c) / 2;
    b1 = -(1 + c);
    b2 = (1 + c) / 2;
  } else {
    b0 = (1 - c) / 2;
    b1 = 1 - c;
    b2 = (1 - c) / 2;
  }
  const double a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
  std::vector<float> y(x.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double out = (b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
    x2 = x1;
    x1 = x[i];
    y2 = y1;
    y1 = out;
    y[i] = float(out);
  }
  return y;
}

SkiSoundInput skiing(float speed, float turn = 0.0f, bool braking = false) {
  SkiSoundInput input;
  input.speedShare = speed;
  input.turnShare = turn;
  input.braking = braking;
  return input;
}

// The settled sound of one state: half a second to settle, then `millis` measured.
Stereo settled(const SkiSoundInput& input, int millis = 1000) {
  SkiSynth synth;
  Stereo warmUp;
  render(synth, input, 500, warmUp);
  Stereo out;
  render(synth, input, millis, out);
  return out;
}

TEST(SkiSynth, StandingStillIsExactSilence) {
  SkiSynth synth;
  Stereo out;
  render(synth, SkiSoundInput{}, 1000, out);
  EXPECT_EQ(testsupport::peakOf(out.samples), 0.0f);
  // And once a run has stopped, it fades back to exact silence.
  render(synth, skiing(0.8f), 500, out);
  Stereo after;
  render(synth, SkiSoundInput{}, 2000, after);
  EXPECT_GT(testsupport::peakOf(after.channel(0, 0, RATE / 100)), 0.0f)
      << "the stop cut the sound off";
  EXPECT_EQ(testsupport::peakOf(after.channel(0, after.frames() - RATE / 2)), 0.0f);
  EXPECT_EQ(testsupport::peakOf(after.channel(1, after.frames() - RATE / 2)), 0.0f);
}

TEST(SkiSynth, TheWindGrowsLouderWithSpeed) {
  const float speeds[] = {0.05f, 0.15f, 0.3f, 0.5f, 0.75f, 1.0f};
  double lastAll = 0.0, lastLow = 0.0;
  for (float speed : speeds) {
    const std::vector<float> mono = settled(skiing(speed)).mono();
    const double all = testsupport::rmsOf(mono);
    const double low = testsupport::rmsOf(filtered(mono, 1000.0, false));  // the wind's band
    EXPECT_GT(all, lastAll * 1.2) << "speed " << speed;
    EXPECT_GT(low, lastLow * 1.2) << "speed " << speed;
    lastAll = all;
    lastLow = low;
  }
}

// The wind's tone: of what is under 1.2 kHz (the carve's hiss is above), the part from 500 Hz up
// grows against the part under 300 Hz as the skier speeds up.
TEST(SkiSynth, TheWindGrowsBrighterWithSpeed) {
  const float speeds[] = {0.1f, 0.3f, 0.5f, 0.75f, 1.0f};
  double slowest = 0.0, last = 0.0;
  for (float speed : speeds) {
    const std::vector<float> wind = filtered(filtered(settled(skiing(speed)).mono(), 1200.0, false),
                                             1200.0, false);
    const double brightness = testsupport::rmsOf(filtered(wind, 500.0, true)) /
                              testsupport::rmsOf(filtered(wind, 300.0, false));
    EXPECT_GT(brightness, last * 1.05) << "speed " << speed;
    if (slowest == 0.0) slowest = brightness;
    last = brightness;
  }
  EXPECT_GT(last, 1.8 * slowest) << "top speed is hardly brighter than a crawl";
}

// The carve: louder turning than running straight, and louder on the turning side.
struct CarveCase {
  const char* name;
  float turn;
  int louderChannel;  // 0 left, 1 right
};

TEST(SkiSynth, TheCarveSwellsInATurnAndLeansToItsSide) {
  const CarveCase cases[] = {
      {"left turn", 1.0f, 0}, {"right turn", -1.0f, 1}, {"gentle left turn", 0.5f, 0}};
  const Stereo straight = settled(skiing(0.6f));
  const double straightHiss = testsupport::rmsOf(filtered(straight.mono(), 2000.0, true));
  for (const CarveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Stereo turning = settled(skiing(0.6f, c.turn));
    const double hiss = testsupport::rmsOf(filtered(turning.mono(), 2000.0, true));
    EXPECT_GT(decibels(hiss / straightHiss), 3.0 * std::fabs(c.turn));
    const double louder = testsupport::rmsOf(
        filtered(turning.channel(c.louderChannel), 2000.0, true));
    const double quieter = testsupport::rmsOf(
        filtered(turning.channel(1 - c.louderChannel), 2000.0, true));
    EXPECT_GT(decibels(louder / quieter), 3.0 * std::fabs(c.turn));
  }
  // Straight on, both sides alike (within a decibel).
  const double left = testsupport::rmsOf(filtered(straight.channel(0), 2000.0, true));
  const double right = testsupport::rmsOf(filtered(straight.channel(1), 2000.0, true));
  EXPECT_LT(std::fabs(decibels(left / right)), 1.0);
}

TEST(SkiSynth, BrakingAddsEnergyAboveTwoKilohertz) {
  const float speeds[] = {0.2f, 0.6f, 1.0f};
  for (float speed : speeds) {
    SCOPED_TRACE(speed);
    const double gliding = testsupport::rmsOf(
        filtered(settled(skiing(speed)).mono(), 2000.0, true));
    const double braking = testsupport::rmsOf(
        filtered(settled(skiing(speed, 0.0f, true)).mono(), 2000.0, true));
    EXPECT_GT(decibels(braking / gliding), 6.0);
  }
}

// Braking while the skier slows (the tick brakes from top speed to a stop in about a second):
// the scrape fades with the speed, step by step, and is gone once the skier stands.
TEST(SkiSynth, TheScrapeFadesAsTheSkierSlows) {
  const float speeds[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.1f};
  SkiSynth synth;
  double fastest = 0.0, last = 0.0;
  for (float speed : speeds) {
    Stereo out;
    render(synth, skiing(speed, 0.0f, true), 300, out);
    const double scrape = testsupport::rmsOf(filtered(out.mono(RATE / 10), 2000.0, true));
    if (fastest == 0.0) {
      fastest = scrape;
    } else {
      EXPECT_LT(scrape, last) << "speed " << speed;
    }
    last = scrape;
  }
  EXPECT_LT(decibels(last / fastest), -9.0) << "the scrape hardly fades";
  // Standing: the tick no longer brakes, and the scrape dies away with the rest.
  Stereo stopped;
  render(synth, SkiSoundInput{}, 300, stopped);
  const double after = testsupport::rmsOf(filtered(stopped.mono(RATE / 10), 2000.0, true));
  EXPECT_LT(decibels(after / fastest), -40.0) << "the scrape goes on after the stop";
}

// A crash stands out of the bed of a run at speed within 30 ms of the tick that counts it.
TEST(SkiSynth, ACrashIsATransientWellAboveTheBed) {
  const float speeds[] = {0.3f, 0.7f, 1.0f};
  for (float speed : speeds) {
    SCOPED_TRACE(speed);
    SkiSynth synth;
    Stereo out;
    SkiSoundInput input = skiing(speed);
    render(synth, input, 1000, out);
    const size_t crashFrame = out.frames();
    input.crashes = 1;
    render(synth, input, 500, out);
    const std::vector<float> mono = out.mono();
    const double bed = testsupport::rmsOf(slice(mono, crashFrame - RATE / 5, crashFrame));
    const std::vector<double> after = windowLevels(
        slice(mono, crashFrame, crashFrame + RATE * 30 / 1000), 5);
    const double loudest = *std::max_element(after.begin(), after.end());
    EXPECT_GE(decibels(loudest / bed), 12.0) << "bed " << bed << " crash " << loudest;
  }
}

TEST(SkiSynth, GettingUpIsASoftShortCue) {
  SkiSynth synth;
  Stereo out;
  SkiSoundInput input;
  render(synth, input, 100, out);
  input.getUps = 1;
  Stereo cue;
  render(synth, input, 1000, cue);
  const float cuePeak = testsupport::peakOf(cue.samples);
  EXPECT_GT(cuePeak, 0.01f);
  EXPECT_LT(cuePeak, 0.3f) << "a cue, not a crash";
  EXPECT_EQ(testsupport::peakOf(cue.channel(0, RATE * 9 / 10)), 0.0f)
      << "the cue is over within a second";
}

// Nothing reaches full scale: the loudest moment (top speed, a hard turn, braking, a crash and a
// get-up at once), and nonsense inputs, all stay within the limiter's ceiling, under -1 dBFS.
TEST(SkiSynth, NothingClipsEvenTheLoudestMoment) {
  EXPECT_LT(decibels(sound::OUTPUT_CEILING), -1.0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const SkiSoundInput cases[] = {
      {1.0f, 1.0f, true, 1, 1}, {1.0f, -1.0f, true, 1, 1}, {5.0f, 9.0f, true, 1, 1},
      {nan, nan, true, 1, 1},   {inf, -inf, true, 1, 1},   {-3.0f, 0.0f, false, 1, 0},
  };
  for (const SkiSoundInput& loud : cases) {
    SkiSynth synth;
    Stereo out;
    render(synth, skiing(1.0f, 1.0f, true), 500, out);
    render(synth, loud, 1000, out);
    SkiSoundInput again = loud;
    again.crashes = 2;  // a second crash on top of the first
    render(synth, again, 1000, out);
    const float top = testsupport::peakOf(out.samples);
    EXPECT_LE(top, sound::OUTPUT_CEILING);
    for (float v : out.samples) ASSERT_TRUE(std::isfinite(v));
  }
}

// The limiter alone, over every level the mix can reach and far beyond: straight near zero,
// rising all the way, and never past the ceiling, so no mix can clip whatever it adds up to.
TEST(SkiSynth, TheLimiterBendsTowardTheCeilingAndNeverPassesIt) {
  float last = -sound::OUTPUT_CEILING;
  for (int i = -20000; i <= 20000; ++i) {
    const float x = float(i) * 0.0005f;  // -10..10
    const float y = sound::softLimit(x);
    ASSERT_LE(std::fabs(y), sound::OUTPUT_CEILING) << "at " << x;
    ASSERT_GE(y, last - 1e-6f) << "falls at " << x;  // flat on top, to a float's rounding
    ASSERT_EQ(sound::softLimit(-x), -y) << "lopsided at " << x;
    if (std::fabs(x) <= 0.1f) {
      ASSERT_NEAR(y, x, 0.01f * 0.1f) << "not straight at " << x;
    }
    last = y;
  }
  EXPECT_EQ(sound::softLimit(10.0f), sound::OUTPUT_CEILING);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(sound::softLimit(inf), sound::OUTPUT_CEILING);
  EXPECT_EQ(sound::softLimit(-inf), -sound::OUTPUT_CEILING);
}

TEST(SkiSynth, TwoRendersOfOneSequenceAreIdentical) {
  auto run = [] {
    SkiSynth synth;
    Stereo out;
    render(synth, skiing(0.3f), 300, out);
    render(synth, skiing(0.8f, 0.7f), 300, out);
    render(synth, skiing(0.8f, -0.4f, true), 300, out);
    render(synth, {0.5f, 0.0f, false, 1, 0}, 300, out);
    render(synth, {0.0f, 0.0f, false, 1, 1}, 300, out);
    return out.samples;
  };
  const std::vector<float> a = run();
  const std::vector<float> b = run();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// What the synth plays, pinned down: a few samples of a scripted moment for each sound, as this
// synth renders them. A change to what it plays (a sound's tuning, the order its parts draw
// their noise, the mix) moves them; a change to how the code is laid out must not. Within 1e-4
// (-80 dB) and 0.1 %, so another maths library's last bits pass. Retuning a sound means
// renewing a row: a failure prints the row as rendered.
constexpr int PINNED_RATE = 48000;  // the rows' own rate, kept if the game's should change

struct Moment {
  const char* name;
  void (*play)(SkiSynth& synth, Stereo& out);
  int rate;
  int millis[5];  // the samples taken: the first frame of these milliseconds
  float left[5];
  float right[5];
};

const Moment MOMENTS[] = {
    {"skiing straight",
     [](SkiSynth& s, Stereo& o) { render(s, skiing(0.6f), 300, o); },
     PINNED_RATE,
     {20, 80, 150, 220, 299},
     {-0.0005709717f, -0.00536024f, -0.01935012f, 0.003464703f, 0.02757646f},
     {0.008487359f, 0.003025176f, -0.02545872f, 0.004907095f, -0.05196163f}},
    {"turning left",
     [](SkiSynth& s, Stereo& o) { render(s, skiing(0.8f, 1.0f), 300, o); },
     PINNED_RATE,
     {20, 80, 150, 220, 299},
     {0.0211177f, -0.07840645f, -0.06562121f, -0.05325912f, 0.1125521f},
     {0.04555304f, -0.01155729f, -0.02825561f, -0.02288105f, -0.09811141f}},
    {"turning right",
     [](SkiSynth& s, Stereo& o) { render(s, skiing(0.8f, -1.0f), 300, o); },
     PINNED_RATE,
     {20, 80, 150, 220, 299},
     {0.013273f, -0.02470558f, -0.04030842f, 0.003292991f, 0.04391776f},
     {0.06401325f, -0.06737539f, 0.02741246f, -0.1253946f, -0.2086448f}},
    {"braking and slowing",
     [](SkiSynth& s, Stereo& o) {
       render(s, skiing(0.9f, 0.0f, true), 150, o);
       render(s, skiing(0.3f, 0.0f, true), 150, o);
     },
     PINNED_RATE,
     {20, 80, 149, 220, 299},
     {0.05722224f, 0.06234829f, -0.125775f, -0.01260472f, 0.04812626f},
     {0.07160088f, 0.07711795f, -0.05757589f, -0.009250407f, 0.005152829f}},
    {"a crash",
     [](SkiSynth& s, Stereo& o) {
       render(s, skiing(0.7f), 100, o);
       render(s, {0.7f, 0.0f, false, 1, 0}, 60, o);
     },
     PINNED_RATE,
     {100, 101, 103, 110, 125},
     {-0.01173929f, 0.1341033f, 0.5323302f, -0.175599f, 0.06207359f},
     {0.02570213f, 0.1296253f, 0.5008187f, -0.2115681f, 0.02441093f}},
    {"getting up",
     [](SkiSynth& s, Stereo& o) {
       render(s, SkiSoundInput{}, 20, o);
       render(s, {0.0f, 0.0f, false, 0, 1}, 80, o);
     },
     PINNED_RATE,
     {21, 30, 45, 60, 99},
     {0.004297203f, 0.01228563f, 0.0003444994f, 0.05745962f, -0.02143343f},
     {0.004297203f, 0.01228563f, 0.0003444994f, 0.05745962f, -0.02143343f}},
    {"muted",
     [](SkiSynth& s, Stereo& o) {
       render(s, skiing(0.8f), 100, o);
       s.setMuted(true);
       render(s, skiing(0.8f), 30, o);
     },
     PINNED_RATE,
     {99, 101, 104, 108, 115},
     {0.01586195f, 0.02937882f, 0.0182267f, 0.007376498f, 0.01813528f},
     {-0.05089619f, -0.002541405f, 0.01279837f, -0.01817862f, 0.01135895f}},
    {"held",
     [](SkiSynth& s, Stereo& o) {
       render(s, skiing(0.8f), 100, o);
       s.setHeld(true);
       render(s, skiing(0.8f), 300, o);
     },
     PINNED_RATE,
     {99, 110, 150, 250, 399},
     {0.01586195f, -0.02420091f, -0.02279416f, 0.006402627f, -0.004455375f},
     {-0.05089619f, -0.02383129f, -0.02692897f, -0.00699089f, -0.0001230145f}},
    {"skiing at 44.1 kHz",
     [](SkiSynth& s, Stereo& o) { render(s, skiing(0.6f, 0.5f, true), 300, o); },
     44100,
     {20, 80, 150, 220, 299},
     {0.0207828f, -0.005443622f, 0.01719345f, 0.07038868f, -0.0615157f},
     {0.01553131f, -0.06276543f, -0.0003076642f, 0.008973755f, -0.1478206f}},
};

TEST(SkiSynth, EachSoundRendersAsPinnedDown) {
  for (const Moment& m : MOMENTS) {
    SCOPED_TRACE(m.name);
    SkiSynth synth(m.rate);
    Stereo out;
    m.play(synth, out);
    bool same = true;
    std::string row = "{";
    for (int c = 0; c < 2; ++c) {
      row += c == 0 ? "{" : ", {";
      for (int i = 0; i < 5; ++i) {
        const size_t frame = size_t(m.rate) * size_t(m.millis[i]) / 1000;
        ASSERT_LT(frame, out.frames());
        const float value = out.samples[2 * frame + size_t(c)];
        const float pinned = c == 0 ? m.left[i] : m.right[i];
        same = same && std::fabs(value - pinned) <= 1e-4f + 1e-3f * std::fabs(pinned);
        char text[32];
        std::snprintf(text, sizeof text, "%s%.7gf", i == 0 ? "" : ", ", double(value));
        row += text;
      }
      row += "}";
    }
    EXPECT_TRUE(same) << "rendered: " << row << "}";
  }
}

// A jump in the state is followed, not jumped: the level rises over tens of milliseconds rather
// than in one step (a step would click; a change every tick would zip).
TEST(SkiSynth, ChangesAreRampedNotStepped) {
  SkiSynth synth;
  Stereo out;
  render(synth, skiing(1.0f, 1.0f), 500, out);
  const std::vector<double> levels = windowLevels(out.mono(), 5);
  double settledLevel = 0.0;
  for (size_t i = levels.size() - 40; i < levels.size(); ++i) settledLevel += levels[i] / 40.0;
  EXPECT_LT(levels[0], 0.3 * settledLevel) << "the first 5 ms are already loud";
  // No 5 ms rise by more than a quarter of the settled level over the 5 ms before.
  for (size_t i = 1; i < levels.size(); ++i) {
    EXPECT_LT(levels[i] - levels[i - 1], 0.25 * settledLevel) << "window " << i;
  }
}

// Muting fades out in tens of milliseconds to exact silence; holding (minimised, paused) fades
// out over about a quarter of a second; both come back when released.
struct FadeCase {
  const char* name;
  bool mute;
  int stillAudibleMillis;  // still sounding this long after the switch
  int silentMillis;        // exact silence from this long after it
};

TEST(SkiSynth, MutingAndHoldingFadeOutAndBackIn) {
  const FadeCase cases[] = {{"mute", true, 2, 200}, {"hold", false, 100, 2000}};
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SkiSynth synth;
    Stereo out;
    // Muted or held, as the case has it.
    const auto quiet = [&](bool on) { c.mute ? synth.setMuted(on) : synth.setHeld(on); };
    render(synth, skiing(0.8f), 500, out);
    quiet(true);
    Stereo fading;
    render(synth, skiing(0.8f), 3000, fading);
    const size_t audibleEnd = size_t(RATE) * c.stillAudibleMillis / 1000;
    EXPECT_GT(testsupport::peakOf(fading.channel(0, audibleEnd - RATE / 1000, audibleEnd)), 0.0f);
    EXPECT_EQ(testsupport::peakOf(fading.channel(0, size_t(RATE) * c.silentMillis / 1000)), 0.0f);
    EXPECT_TRUE(synth.silent());
    quiet(false);
    Stereo back;
    render(synth, skiing(0.8f), 1000, back);
    EXPECT_GT(testsupport::rmsOf(back.mono(RATE / 2)),
              0.5 * testsupport::rmsOf(out.mono(RATE / 4)));
  }
}

}  // namespace
