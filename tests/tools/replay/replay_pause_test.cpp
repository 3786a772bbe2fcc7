// Pausing as the replay driver plays it: the `pause` line is a press of the pause key, and the
// ticks of the timer that come while paused leave the state alone. A run paused for any number of
// ticks and resumed ends exactly where the same run without the pause ends.
#include <gtest/gtest.h>

#include <string>

#include "game/pause.h"
#include "tests/game/game_test_support.h"
#include "tools/replay/replay_script.h"

namespace {

// Every line but the `pause` ones: the same keys and ticks with nothing paused.
std::string withoutPauses(const std::string& script) {
  std::string out;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(start, end - start);
    if (line != "pause") out += line + "\n";
    start = end + 1;
  }
  return out;
}

struct PauseCase {
  const char* name;
  const char* plain;   // the run as played without a pause
  const char* paused;  // the same run, paused for a while somewhere in it
};

const PauseCase PAUSE_CASES[] = {
    // Standing at the start, the head looking around.
    {"AtTheStart", "init 11\nset quitRequested 0\ntick 1000\ndump\n",
     "init 11\nset quitRequested 0\npause\ntick 3000\npause\ntick 1000\ndump\n"},
    // Skiing, with the keys changed while paused: the run resumes with the keys as they are.
    {"WhileSkiingWithTheKeysChangedMeanwhile",
     "init 7\nset quitRequested 0\nkeys UP\ntick 400\nkeys LEFT\ntick 600\ndump\n",
     "init 7\nset quitRequested 0\nkeys UP\ntick 400\npause\ntick 5000\nkeys LEFT\ntick 300\n"
     "pause\ntick 600\ndump\n"},
    // Down held: its counter of held ticks (taken again every 250) does not run while paused.
    {"WithDownHeld", "init 5\nset quitRequested 0\nkeys UP\ntick 1000\nkeys DOWN\ntick 500\ndump\n",
     "init 5\nset quitRequested 0\nkeys UP\ntick 1000\nkeys DOWN\ntick 100\npause\ntick 777\n"
     "pause\ntick 400\ndump\n"},
    // Knocked over by a tree put in the skier's cell, paused while the crash runs down, Up let
    // go meanwhile.
    {"InTheMiddleOfACrash",
     "init 3\nset quitRequested 0\nset tileTree[20][27] 0\nkeys UP\ntick 50\n"
     "set tileTree[20][27] 4\ntick 100\nkeys\ntick 500\ndump\n",
     "init 3\nset quitRequested 0\nset tileTree[20][27] 0\nkeys UP\ntick 50\n"
     "set tileTree[20][27] 4\ntick 100\npause\ntick 2000\nkeys\ntick 700\npause\ntick 500\n"
     "dump\n"},
};

class ReplayPause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(ReplayPause, APausedRunEndsInTheStateOfTheSameRunWithoutThePause) {
  const PauseCase& c = GetParam();
  const std::string plain = runReplay(c.plain);
  const std::string paused = runReplay(c.paused);
  ASSERT_EQ(plain.rfind("--- dump 1", 0), 0u) << plain;
  EXPECT_EQ(paused, plain);
  // The paused ticks would have changed the run had they run: the comparison can tell.
  EXPECT_NE(runReplay(withoutPauses(c.paused)), plain);
  EXPECT_FALSE(isPaused());
}

INSTANTIATE_TEST_SUITE_P(Table, ReplayPause, ::testing::ValuesIn(PAUSE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayPauseKeys, EscapeWhilePausedEndsTheRunAndChangesNothingElse) {
  std::string output = runReplay(
      "init 9\nset quitRequested 0\nkeys UP\ntick 300\ndump\npause\nkeys ESC\ntick 1\ndump\n");
  const size_t second = output.find("--- dump 2");
  ASSERT_NE(second, std::string::npos) << output;
  std::string before = output.substr(0, second);
  std::string after = output.substr(second);
  EXPECT_NE(after.find("quitRequested=1\n"), std::string::npos) << after;
  EXPECT_NE(before.find("quitRequested=0\n"), std::string::npos) << before;
  // Apart from its number and the quit flag the second dump is the first: no tick ran.
  before.replace(before.find("--- dump 1"), 10, "--- dump 2");
  before.replace(before.find("quitRequested=0"), 15, "quitRequested=1");
  EXPECT_EQ(after, before);
  EXPECT_TRUE(isPaused());
  setPaused(false);
}

TEST(ReplayPauseKeys, TwoPressesBetweenTwoTicksPauseAndResumeAndCostNoTick) {
  const std::string plain = runReplay("init 4\nset quitRequested 0\nkeys UP\ntick 500\ndump\n");
  EXPECT_EQ(runReplay("init 4\nset quitRequested 0\nkeys UP\ntick 200\npause\npause\ntick 300\n"
                      "dump\n"),
            plain);
  // A third press leaves it paused: the last 300 ticks do not run.
  EXPECT_EQ(runReplay("init 4\nset quitRequested 0\nkeys UP\ntick 200\npause\npause\npause\n"
                      "tick 300\ndump\n"),
            runReplay("init 4\nset quitRequested 0\nkeys UP\ntick 200\ndump\n"));
  EXPECT_TRUE(isPaused());
  // A new run starts unpaused.
  runReplay("init 4\n");
  EXPECT_FALSE(isPaused());
}

}  // namespace
