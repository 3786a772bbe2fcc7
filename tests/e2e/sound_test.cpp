// The game's sound, end to end: the real game under Xvfb played with xdotool, its sound
// recorded by SDL's disk audio driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE) or played to a
// PulseAudio server the test starts itself and recorded from its null sink's monitor with parec.
// A run stands, skis, turns into the trees and ends; the recording is read back by stretches
// marked while it was made (the file's length at that moment). A game with no sound server at
// all plays on silently after one line on standard error.
//
// Every press is made once, after the window has the focus and the game has drawn; a press the
// game missed fails the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sound/ski_synth.h"
#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/sound_recording.h"

namespace fs = std::filesystem;

namespace {

using testsupport::eventually;
using testsupport::GAME_SECONDS;
using testsupport::holdKey;
using testsupport::pause;
using testsupport::recordedFrames;
using testsupport::recordedMono;
using testsupport::shell;

// The stretches of one recorded run, as frame positions in the recording.
struct RunMarks {
  size_t standingFrom = 0, standingTo = 0;
  size_t skiingFrom = 0, skiingTo = 0;
  size_t turningFrom = 0, turningTo = 0;
  size_t mutedFrom = 0, mutedTo = 0;  // after M, when the run presses it
};

class SoundEndToEnd : public testsupport::GameOnXvfb {
 protected:
  SoundEndToEnd() : GameOnXvfb("e2e_sound", CONFIG_PROGRAM_PATH, GAME_DATA_DIR) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameOnXvfb::SetUp());
    ASSERT_NO_FATAL_FAILURE(configure(testsupport::XVFB_MODE_SETTINGS));
    std::ofstream(padScript()).flush();
  }

  void TearDown() override {
    GameOnXvfb::TearDown();
    pulse_.stop();
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "PULSE_CLIENTCONFIG"}) {
      unsetenv(name);
    }
  }

  fs::path recording() const { return game_ / "sound.raw"; }
  std::string padScript() const { return (game_ / "pad.script").string(); }

  // Starts the game with `options`, a virtual pad of its own attached (to feel the crash), the
  // sound going wherever the environment says.
  void startGame(const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = {GAME_PATH};
    arguments.insert(arguments.end(), options.begin(), options.end());
    setenv("TARNAVEL_TEST_PAD", padScript().c_str(), 1);
    const bool started = game_.start(arguments);
    unsetenv("TARNAVEL_TEST_PAD");
    ASSERT_TRUE(started);
  }

  // The game plays (giveFocusAndWaitUntilDrawn) and shows a frame of the scene, not one colour
  // (snow, trees, skier); then its virtual pad is plugged in.
  void waitForTheScene() {
    ASSERT_NO_FATAL_FAILURE(giveFocusAndWaitUntilDrawn());
    ASSERT_TRUE(eventually(
        [] {
          if (!testsupport::drawnAt(512, 80)) return false;
          const std::string colours = shell("import -window root png:- | identify -format %k -");
          return !colours.empty() && std::stol(colours) > 100;
        },
        GAME_SECONDS))
        << "no frame of the scene drawn";
    std::ofstream(padScript(), std::ios::app) << "attach\n";
  }

  // One press of Up, then the skier must be heard: the last 50 ms of the recording sound.
  // Listening is quicker than comparing screenshots on a loaded machine, so the stretches
  // marked next are the first seconds of the run, before any tree is in the way.
  void startSkiingHeard() {
    holdKey("Up");
    ASSERT_TRUE(soonHeard()) << "the press of Up was not taken: the skier is not heard";
  }

  // Waits until the last `millis` milliseconds of the recording are exact silence and returns
  // where that silent stretch starts; fails the test when no such stretch comes within a few
  // seconds.
  size_t silenceFrom(int millis) {
    const size_t span = size_t(testsupport::RECORDING_RATE) * size_t(millis) / 1000;
    size_t from = 0;
    const bool silent = eventually(
        [&] {
          const size_t now = recordedFrames(recording());
          if (now <= span) return false;
          from = now - span;
          return testsupport::peakOf(recordedMono(recording(), from, now)) == 0.0f;
        },
        10);
    EXPECT_TRUE(silent) << "the sound never fell silent: the press of M was not taken";
    return from;
  }

  // Whether the last 50 ms of the recording sound within a few seconds.
  bool soonHeard() {
    return eventually(
        [&] {
          const size_t now = recordedFrames(recording());
          const size_t span = testsupport::RECORDING_RATE / 20;
          return now > span &&
                 testsupport::peakOf(recordedMono(recording(), now - span, now)) > 0.0f;
        },
        10);
  }

  // One press of Up, then the slope must move (waitForSlopeToMove) within a few seconds. For
  // runs without sound.
  void startSkiing() {
    const std::string before = testsupport::screenshot(game_ / "standing.png");
    holdKey("Up");
    ASSERT_TRUE(testsupport::waitForSlopeToMove(game_.path(), before, 10))
        << "the press of Up was not taken: the skier never started";
  }

  // Plays the run: stands, skis, turns hard into the trees and back (a crash), optionally
  // presses M after skiing. Marks where each stretch is in the recording. `heard`: the run
  // makes sound, and the start of skiing is heard rather than seen.
  RunMarks playRun(bool pressM, bool heard = true) {
    RunMarks marks;
    waitForTheScene();
    if (HasFatalFailure()) return marks;
    pause(300);
    marks.standingFrom = recordedFrames(recording());
    pause(1000);
    marks.standingTo = recordedFrames(recording());
    if (heard) {
      startSkiingHeard();
    } else {
      startSkiing();
    }
    if (HasFatalFailure()) return marks;
    pause(400);  // on the way to speed
    marks.skiingFrom = recordedFrames(recording());
    pause(700);
    marks.skiingTo = recordedFrames(recording());
    if (pressM) {
      holdKey("m");
      marks.mutedFrom = silenceFrom(100);
      // Still skiing straight on, not yet crashed (the pad would have felt it): so the silence
      // is the press of M, not a skier come to a stop.
      EXPECT_EQ(game_.errors().find("test pad: rumble 49152"), std::string::npos)
          << "the skier crashed before the sound fell silent";
    }
    marks.turningFrom = recordedFrames(recording());
    holdKey("Left", 3000);
    holdKey("Right", 4000);
    pause(500);
    marks.turningTo = recordedFrames(recording());
    marks.mutedTo = marks.turningTo;
    const double rate = testsupport::RECORDING_RATE;
    std::printf("recorded: standing %.2f..%.2f s, skiing %.2f..%.2f s, turning %.2f..%.2f s\n",
                marks.standingFrom / rate, marks.standingTo / rate, marks.skiingFrom / rate,
                marks.skiingTo / rate, marks.turningFrom / rate, marks.turningTo / rate);
    return marks;
  }

  // The checks of a run heard: near silence standing, clearly louder skiing, and the crash's
  // transient at least 12 dB over the skiing bed in the turning stretch.
  void expectTheRunHeard(const RunMarks& marks, const testsupport::GameReport& report) {
    const auto standing = recordedMono(recording(), marks.standingFrom, marks.standingTo);
    const auto skiing = recordedMono(recording(), marks.skiingFrom, marks.skiingTo);
    // The crash may come while skiing straight on or while turning: all of the run from the
    // skiing stretch on.
    const auto turning = recordedMono(recording(), marks.skiingFrom, marks.turningTo);
    ASSERT_GT(standing.size(), size_t(testsupport::RECORDING_RATE / 2)) << "no recording";
    ASSERT_GT(skiing.size(), size_t(testsupport::RECORDING_RATE / 2));
    const float standingPeak = testsupport::peakOf(standing);
    const double skiingLevel = testsupport::rmsOf(skiing);
    std::printf("standing peak %g, skiing RMS %.4f\n", standingPeak, skiingLevel);
    // Standing, the wind and the skis have nothing to play: exact zeros, as the synth makes
    // them, reach the recording.
    EXPECT_EQ(standingPeak, 0.0f) << "standing is not silent";
    EXPECT_GT(skiingLevel, 0.01) << "skiing is not heard";

    ASSERT_GE(report.crashes, 1) << "the run had no crash to hear";
    const double bed = testsupport::medianOf(testsupport::windowLevels(skiing, 5));
    const auto windows = testsupport::windowLevels(turning, 5);
    ASSERT_FALSE(windows.empty());
    const double loudest = *std::max_element(windows.begin(), windows.end());
    std::printf("skiing bed %.4f, loudest 5 ms while turning and crashing %.4f (%.1f dB)\n", bed,
                loudest, 20.0 * std::log10(loudest / bed));
    EXPECT_GE(loudest, 4.0 * bed) << "no crash transient 12 dB over the bed";
    EXPECT_LE(testsupport::peakOf(turning), sound::OUTPUT_CEILING)
        << "the loudest moment passes the limiter's ceiling";
    // The pad felt it too.
    EXPECT_NE(game_.errors().find("test pad: rumble 49152 24576"), std::string::npos)
        << game_.errors();
  }

  // Starts the game, plays a whole run without M, ends it and checks what was heard; the game
  // said nothing of missing sound.
  void playAndHearAWholeRun() {
    startGame();
    const RunMarks marks = playRun(false);
    ASSERT_FALSE(HasFatalFailure());
    const testsupport::GameReport report = escapeAndFinish();
    expectTheRunHeard(marks, report);
    EXPECT_EQ(game_.errors().find("no sound"), std::string::npos) << game_.errors();
  }

  void useDiskAudio() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording().c_str(), 1);
  }

  testsupport::PulseServer pulse_;
};

TEST_F(SoundEndToEnd, DiskDriverRecordsStandingSkiingAndTheCrash) {
  useDiskAudio();
  playAndHearAWholeRun();
}

// Muted from the start, the game opens no sound device at all (SDL's disk driver makes its
// file when the device opens; the game opens it before its first frame when not muted) until M
// asks for the sound; then the skier is heard.
TEST_F(SoundEndToEnd, WithMuteNoSoundDeviceIsOpenedUntilM) {
  useDiskAudio();
  startGame({"--mute"});
  waitForTheScene();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(fs::exists(recording())) << "muted from the start, and a sound device is open";
  holdKey("m");
  ASSERT_TRUE(eventually([&] { return fs::exists(recording()); }, 10))
      << "no sound device opened with M";
  startSkiingHeard();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(escapeAndFinish().found);
}

TEST_F(SoundEndToEnd, AfterMTheRecordingIsSilent) {
  useDiskAudio();
  startGame();
  const RunMarks marks = playRun(true);
  ASSERT_FALSE(HasFatalFailure());
  escapeAndFinish();
  EXPECT_GT(testsupport::rmsOf(recordedMono(recording(), marks.skiingFrom, marks.skiingTo)), 0.01)
      << "skiing before M is not heard";
  const auto afterM = recordedMono(recording(), marks.mutedFrom, marks.mutedTo);
  ASSERT_GT(afterM.size(), size_t(testsupport::RECORDING_RATE));
  EXPECT_EQ(testsupport::peakOf(afterM), 0.0f) << "the press of M was not taken";
}

TEST_F(SoundEndToEnd, APulseAudioServerPlaysTheRun) {
  ASSERT_TRUE(pulse_.start()) << pulse_.failure();
  ASSERT_TRUE(pulse_.startRecording(recording()));
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  playAndHearAWholeRun();
}

TEST_F(SoundEndToEnd, WithoutASoundServerTheGamePlaysSilentlyAfterOneLine) {
  // No server to reach, and none started on demand: a client configuration that forbids it.
  const fs::path clientConfig = game_ / "client.conf";
  std::ofstream(clientConfig) << "autospawn = no\n";
  setenv("PULSE_CLIENTCONFIG", clientConfig.c_str(), 1);
  setenv("PULSE_SERVER", "unix:/nonexistent/tarnavel/native", 1);
  startGame();
  unsetenv("PULSE_SERVER");
  waitForTheScene();
  pause(1000);
  const testsupport::GameReport report = escapeAndFinish();
  EXPECT_TRUE(report.found) << game_.output();
  const std::string errors = game_.errors();
  const size_t line = errors.find("tarnavel: no sound (");
  EXPECT_NE(line, std::string::npos) << errors;
  EXPECT_EQ(errors.find("tarnavel: no sound (", line + 1), std::string::npos) << errors;
  EXPECT_NE(errors.find("; playing silently\n", line), std::string::npos) << errors;
}

}  // namespace
