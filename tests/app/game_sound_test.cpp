// The game's sound through the headless audio output: what the tick publishes reaches the synth,
// the window procedure's M and minimising switch it, a crash rumbles the pads, and a missing
// device leaves one line and a silent game.
#include "app/game_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/render_window.h"
#include "game/pause.h"
#include "game/sound_cues.h"
#include "game/virtual_keys.h"
#include "platform/headless/headless_audio.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "sound/ski_synth.h"
#include "tests/app/window_fixture.h"

namespace {

using namespace platform;

constexpr int RATE = sound::DEFAULT_SAMPLE_RATE;  // what the game opens the output with

// The loudest sample of `millis` milliseconds pulled from the output now.
float loudestOfNext(int millis) {
  headless::clearCollectedAudio();
  for (int i = 0; i < millis; ++i) headless::pullAudio(RATE / 1000);
  float loudest = 0.0f;
  for (float v : headless::collectedAudio()) loudest = std::max(loudest, std::fabs(v));
  return loudest;
}

// The RMS of the left and the right channel of `millis` milliseconds pulled from the output now.
struct ChannelLevels {
  double left;
  double right;
};

ChannelLevels levelsOfNext(int millis) {
  headless::clearCollectedAudio();
  for (int i = 0; i < millis; ++i) headless::pullAudio(RATE / 1000);
  const std::vector<float>& samples = headless::collectedAudio();
  double left = 0.0, right = 0.0;
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    left += double(samples[i]) * samples[i];
    right += double(samples[i + 1]) * samples[i + 1];
  }
  const double frames = double(samples.size()) / 2.0;
  return {std::sqrt(left / frames), std::sqrt(right / frames)};
}

class GameSoundTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    headless::failAudioOutput(nullptr);
    soundCues.speedShare.store(0.0f);
    soundCues.turnShare.store(0.0f);
    soundCues.braking.store(0);
    setSoundMinimised(false);
    setPaused(false);
    ASSERT_TRUE(createRenderWindow("Tarnavel 3D", nullptr, 1024, 768, 32, 75, 1));
  }
  void TearDown() override {
    setPaused(false);
    stopGameSound();
    soundCues.speedShare.store(0.0f);
    soundCues.turnShare.store(0.0f);
    soundCues.braking.store(0);
    destroyRenderWindow();
    WindowTest::TearDown();
  }

  static void send(uint32_t message, uintptr_t wParam, intptr_t lParam = 0) {
    windowProc(windowHandle, message, wParam, lParam);
  }
};

TEST_F(GameSoundTest, StandingIsSilentAndSkiingIsHeard) {
  ASSERT_TRUE(startGameSound(false));
  EXPECT_TRUE(headless::audioOutputOpen());
  EXPECT_EQ(loudestOfNext(300), 0.0f);
  soundCues.speedShare.store(0.8f);
  EXPECT_GT(loudestOfNext(300), 0.01f);
  stopGameSound();
  EXPECT_FALSE(headless::audioOutputOpen());
}

// Beyond speed and crashes, what the tick hands the sound is heard through the output: the
// brake adds the scrape, a turn leans the hiss to its side, and getting up plays the brush.
TEST_F(GameSoundTest, BrakingTheTurnsSideAndGettingUpAreHeard) {
  ASSERT_TRUE(startGameSound(false));
  soundCues.speedShare.store(0.6f);
  levelsOfNext(500);
  const ChannelLevels gliding = levelsOfNext(300);
  soundCues.braking.store(1);
  levelsOfNext(100);
  const ChannelLevels braking = levelsOfNext(300);
  EXPECT_GT(braking.left, 2.0 * gliding.left) << "no scrape";
  EXPECT_GT(braking.right, 2.0 * gliding.right) << "no scrape";
  soundCues.braking.store(0);

  soundCues.speedShare.store(0.8f);
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side > 0.0f ? "turning left" : "turning right");
    soundCues.turnShare.store(side);
    levelsOfNext(300);
    const ChannelLevels turning = levelsOfNext(300);
    const double turnSide = side > 0.0f ? turning.left : turning.right;
    const double otherSide = side > 0.0f ? turning.right : turning.left;
    EXPECT_GT(turnSide, 1.5 * otherSide);
  }

  soundCues.speedShare.store(0.0f);
  soundCues.turnShare.store(0.0f);
  loudestOfNext(2000);
  ASSERT_EQ(loudestOfNext(100), 0.0f) << "standing is not silent";
  soundCues.getUps.fetch_add(1);
  EXPECT_GT(loudestOfNext(200), 0.01f) << "no brush on getting up";
  loudestOfNext(1000);
  EXPECT_EQ(loudestOfNext(100), 0.0f) << "the brush goes on";
}

// M, minimising and pausing, through the window procedure: each silences the skiing sound, and
// undoing it brings the sound back. A held M (auto-repeat) switches once. Minimised or paused,
// the main loop closes the output once the sound has faded out, and opens it again, the sound
// starting from silence, once it is undone; M keeps the output open.
struct SwitchCase {
  const char* name;
  void (*silence)();
  void (*restore)();
  bool closesOutput;
};

const SwitchCase SWITCH_CASES[] = {
    {"M", [] { windowProc(windowHandle, WM_KEYDOWN, KEY_M, 1); },
     [] { windowProc(windowHandle, WM_KEYDOWN, KEY_M, 1); }, false},
    {"M held down switches once",
     [] {
       // The press and one auto-repeat: a second switch would turn the sound back on.
       windowProc(windowHandle, WM_KEYDOWN, KEY_M, 1);
       windowProc(windowHandle, WM_KEYDOWN, KEY_M, 1 | KEY_WAS_DOWN);
     },
     [] { windowProc(windowHandle, WM_KEYDOWN, KEY_M, 1); }, false},
    {"minimised",
     [] { windowProc(windowHandle, WM_ACTIVATE, makeActivateParam(WA_INACTIVE, true), 0); },
     [] { windowProc(windowHandle, WM_ACTIVATE, makeActivateParam(WA_ACTIVE, false), 0); }, true},
    {"paused with P", [] { windowProc(windowHandle, WM_KEYDOWN, KEY_P, 1); },
     [] { windowProc(windowHandle, WM_KEYDOWN, KEY_P, 1); }, true},
};

TEST_F(GameSoundTest, MMinimisingAndPausingSilenceTheSoundAndUndoingBringsItBack) {
  for (const SwitchCase& c : SWITCH_CASES) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(startGameSound(false));
    soundCues.speedShare.store(0.8f);
    EXPECT_GT(loudestOfNext(300), 0.01f);
    c.silence();
    loudestOfNext(20);
    updateSoundOutput();
    EXPECT_TRUE(headless::audioOutputOpen()) << "closed before the sound had faded out";
    loudestOfNext(2000);  // the fade
    EXPECT_EQ(loudestOfNext(300), 0.0f);
    updateSoundOutput();
    EXPECT_EQ(headless::audioOutputOpen(), !c.closesOutput);
    updateSoundOutput();  // a pass more changes nothing
    EXPECT_EQ(headless::audioOutputOpen(), !c.closesOutput);
    c.restore();
    updateSoundOutput();
    ASSERT_TRUE(headless::audioOutputOpen());
    if (c.closesOutput) {
      // Opened again, the sound fades in from silence rather than starting with a click.
      EXPECT_EQ(loudestOfNext(1), 0.0f);
    }
    loudestOfNext(1000);
    EXPECT_GT(loudestOfNext(300), 0.01f);
    EXPECT_FALSE(soundMuted());
    stopGameSound();
  }
}

// The sound reads the game's own pause, however it was switched: by the tick's replay driver,
// the start of a run, or the key.
TEST_F(GameSoundTest, TheSoundFollowsThePauseHoweverItIsSwitched) {
  ASSERT_TRUE(startGameSound(false));
  soundCues.speedShare.store(0.8f);
  EXPECT_GT(loudestOfNext(300), 0.01f);
  togglePause();  // as the replay driver pauses
  loudestOfNext(2000);
  EXPECT_EQ(loudestOfNext(300), 0.0f) << "paused, and still heard";
  setPaused(false);  // as a new run starts
  loudestOfNext(1000);
  EXPECT_GT(loudestOfNext(300), 0.01f) << "running again, and not heard";
  send(WM_KEYDOWN, KEY_P, 1);  // the key, through the window procedure
  ASSERT_TRUE(isPaused());
  loudestOfNext(2000);
  EXPECT_EQ(loudestOfNext(300), 0.0f);
  togglePause();
  loudestOfNext(1000);
  EXPECT_GT(loudestOfNext(300), 0.01f);
}

// A crash while the output is closed (minimised, the run goes on) is not played late, on
// restore: the skier stands, so all there is to hear would be that crash.
TEST_F(GameSoundTest, ACrashWhileTheOutputWasClosedIsNotPlayedOnRestore) {
  ASSERT_TRUE(startGameSound(false));
  send(WM_ACTIVATE, makeActivateParam(WA_INACTIVE, true));
  loudestOfNext(2000);
  updateSoundOutput();
  ASSERT_FALSE(headless::audioOutputOpen());
  soundCues.crashes.fetch_add(1);
  send(WM_ACTIVATE, makeActivateParam(WA_ACTIVE, false));
  updateSoundOutput();
  ASSERT_TRUE(headless::audioOutputOpen());
  EXPECT_EQ(loudestOfNext(1000), 0.0f) << "the crash of the time minimised is heard on restore";
  soundCues.crashes.fetch_add(1);  // one now is heard
  EXPECT_GT(loudestOfNext(300), 0.01f);
}

// Muted from the start (--mute), no output is opened until M asks for the sound.
TEST_F(GameSoundTest, MuteFromTheStartOpensNoOutputUntilM) {
  ASSERT_TRUE(startGameSound(true));
  EXPECT_FALSE(headless::audioOutputOpen());
  soundCues.speedShare.store(0.8f);
  updateSoundOutput();
  EXPECT_FALSE(headless::audioOutputOpen());
  send(WM_KEYDOWN, KEY_M, 1);
  EXPECT_FALSE(soundMuted());
  updateSoundOutput();
  ASSERT_TRUE(headless::audioOutputOpen());
  EXPECT_GT(loudestOfNext(500), 0.01f);
}

// Pause and minimise hold the sound each on its own: undoing one leaves the other's hold. Each
// step is a pass of the main loop after the message.
struct HoldStep {
  const char* what;
  uint32_t message;
  uintptr_t wParam;
  bool heard;  // after this step
};

const HoldStep PAUSE_THEN_MINIMISE[] = {
    {"paused", WM_KEYDOWN, KEY_P, false},
    {"minimised", WM_ACTIVATE, makeActivateParam(WA_INACTIVE, true), false},
    {"restored, still paused", WM_ACTIVATE, makeActivateParam(WA_ACTIVE, false), false},
    {"resumed", WM_KEYDOWN, KEY_P, true},
};
const HoldStep MINIMISE_THEN_PAUSE[] = {
    {"minimised", WM_ACTIVATE, makeActivateParam(WA_INACTIVE, true), false},
    {"paused", WM_KEYDOWN, KEY_P, false},
    {"resumed, still minimised", WM_KEYDOWN, KEY_P, false},
    {"restored", WM_ACTIVATE, makeActivateParam(WA_ACTIVE, false), true},
};

TEST_F(GameSoundTest, PauseAndMinimiseHoldTheSoundEachOnItsOwn) {
  const struct {
    const char* name;
    const HoldStep* steps;
  } orders[] = {{"pause, then minimise", PAUSE_THEN_MINIMISE},
                {"minimise, then pause", MINIMISE_THEN_PAUSE}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order.name);
    ASSERT_TRUE(startGameSound(false));
    soundCues.speedShare.store(0.8f);
    EXPECT_GT(loudestOfNext(300), 0.01f);
    for (int i = 0; i < 4; ++i) {
      const HoldStep& step = order.steps[i];
      SCOPED_TRACE(step.what);
      send(step.message, step.wParam, step.message == WM_KEYDOWN ? 1 : 0);
      updateSoundOutput();
      loudestOfNext(1500);  // a fade, either way
      updateSoundOutput();
      EXPECT_EQ(headless::audioOutputOpen(), step.heard);
      if (step.heard) {
        EXPECT_GT(loudestOfNext(300), 0.01f);
      } else {
        EXPECT_EQ(loudestOfNext(300), 0.0f);
      }
    }
    EXPECT_FALSE(isPaused());
    stopGameSound();
  }
}

// Muted and minimised or paused, restoring opens nothing either.
TEST_F(GameSoundTest, MutedTheOutputIsNotOpenedAgainOnRestore) {
  ASSERT_TRUE(startGameSound(false));
  send(WM_KEYDOWN, KEY_M, 1);
  send(WM_KEYDOWN, KEY_P, 1);
  loudestOfNext(300);
  updateSoundOutput();
  ASSERT_FALSE(headless::audioOutputOpen());
  send(WM_KEYDOWN, KEY_P, 1);
  updateSoundOutput();
  EXPECT_FALSE(headless::audioOutputOpen());
  send(WM_KEYDOWN, KEY_M, 1);
  updateSoundOutput();
  EXPECT_TRUE(headless::audioOutputOpen());
}

TEST_F(GameSoundTest, WithoutADeviceTheGameSaysSoOnceAndPlaysSilently) {
  headless::failAudioOutput("no audio device");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(startGameSound(false));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "tarnavel: no sound (no audio device); playing silently\n");
  EXPECT_FALSE(headless::audioOutputOpen());
  testing::internal::CaptureStderr();
  updateSoundOutput();  // the main loop asks no more
  stopGameSound();      // nothing to stop: harmless
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  headless::failAudioOutput(nullptr);
}

// Muted from the start and without a device: the line comes when M first asks for the sound.
TEST_F(GameSoundTest, MutedWithoutADeviceTheLineComesWithM) {
  headless::failAudioOutput("no audio device");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(startGameSound(true));
  updateSoundOutput();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  send(WM_KEYDOWN, KEY_M, 1);
  updateSoundOutput();
  updateSoundOutput();
  send(WM_KEYDOWN, KEY_M, 1);
  send(WM_KEYDOWN, KEY_M, 1);
  updateSoundOutput();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tarnavel: no sound (no audio device); playing silently\n");
  EXPECT_FALSE(headless::audioOutputOpen());
  headless::failAudioOutput(nullptr);
}

TEST_F(GameSoundTest, EachCrashRumblesThePadsOnce) {
  rumbleOnCrash();  // takes the count as it is
  const int before = headless::rumbleCount();
  rumbleOnCrash();
  EXPECT_EQ(headless::rumbleCount(), before);
  soundCues.crashes.fetch_add(1);
  rumbleOnCrash();
  rumbleOnCrash();
  EXPECT_EQ(headless::rumbleCount(), before + 1);
}

}  // namespace
