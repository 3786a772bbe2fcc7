// The real game steered with a game pad: a virtual pad that the game attaches inside its own
// process (TARNAVEL_TEST_PAD, see platform/sdl/test_pad_sdl.h), driven by lines this test
// appends to the script file while the game runs. The pad is plugged in only once the game is
// playing, as a player plugs one in mid-run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

using testsupport::differingPixels;
using testsupport::eventually;
using testsupport::readWhole;
using testsupport::screenshot;
using testsupport::windowWithName;

constexpr int GAME_SECONDS = 60;

void pause(int millis) { std::this_thread::sleep_for(std::chrono::milliseconds(millis)); }

testsupport::XServer xServer({"-br"});

class PadEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(xServer.start()) << "Xvfb did not start"; }
  static void TearDownTestSuite() { xServer.stop(); }

  void SetUp() override {
    ASSERT_TRUE(dir_.made());
    fs::create_directory_symlink(GAME_DATA_DIR, dir_ / "data");
    const std::string command = "cd '" + dir_.path().string() + "' && '" CONFIG_PROGRAM_PATH
                                "' --resolution 1024x768 --depth 32 --refresh default >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(script()).flush();  // empty: nothing attached yet
  }

  void TearDown() override {
    testsupport::killProgram(gamePid_);
    if (HasFailure()) dir_.keep();
  }

  std::string script() const { return (dir_ / "pad.script").string(); }

  // One line for the game's virtual pad, played within a few milliseconds.
  void pad(const std::string& line) {
    std::ofstream(script(), std::ios::app) << line << "\n";
  }

  // A button pressed for a tenth of a second, as a thumb does.
  void tap(const std::string& button) {
    pad("button " + button + " 1");
    pause(150);
    pad("button " + button + " 0");
  }

  bool gameRunning() const { return gamePid_ > 0 && waitpid(gamePid_, nullptr, WNOHANG) == 0; }
  std::string out() const { return readWhole(dir_ / "game.out"); }
  std::string err() const { return readWhole(dir_ / "game.err"); }

  testsupport::ScratchFolder dir_{"e2e_pad"};
  pid_t gamePid_ = -1;
};

TEST_F(PadEndToEnd, APadPluggedInMidRunStartsSteersAndEndsTheRunWithItsReport) {
  setenv("TARNAVEL_TEST_PAD", script().c_str(), 1);
  gamePid_ = testsupport::startProgram({GAME_PATH}, dir_.path().string(), "game").pid;
  unsetenv("TARNAVEL_TEST_PAD");
  ASSERT_GT(gamePid_, 0);

  std::string window;
  ASSERT_TRUE(eventually([&] { return !(window = windowWithName("Tarnavel 3D")).empty(); },
                         GAME_SECONDS)) << err();
  ASSERT_TRUE(eventually([&] {
    return testsupport::pixelOf(screenshot(dir_ / "first.png"), 512, 80) != "#000000";
  }, GAME_SECONDS)) << "nothing drawn";
  pad("attach");
  pause(500);

  // South button: start skiing. A press that shows no effect (the pad still arriving) is
  // tried again, and said so.
  bool moving = false;
  for (int attempt = 0; attempt < 5 && !moving; ++attempt) {
    const std::string before = screenshot(dir_ / "standing.png");
    tap("a");
    pause(1500);
    moving = differingPixels(before, screenshot(dir_ / "moving.png")) > 10000;
    if (!moving) std::printf("the south button was not taken; pressing it again\n");
  }
  ASSERT_TRUE(moving) << "the skier never started\n" << err();

  // The stick hard left and back, then the d-pad right: the skier turns and skis on.
  pad("axis leftx -32768");
  pause(400);
  pad("axis leftx 0");
  pad("button dpright 1");
  pause(400);
  pad("button dpright 0");
  pause(2000);

  // Start ends the run like Escape.
  for (int attempt = 0; attempt < 5; ++attempt) {
    tap("start");
    if (eventually([&] { return !windowWithName("FRAMERATE TEST").empty() || !gameRunning(); },
                   5)) {
      break;
    }
    std::printf("Start was not taken; pressing it again\n");
  }
  std::string box;
  ASSERT_TRUE(eventually([&] { return !(box = windowWithName("FRAMERATE TEST")).empty(); },
                         GAME_SECONDS)) << err();
  ASSERT_TRUE(eventually([&] { return testsupport::parseGameReport(out()).found; }, GAME_SECONDS))
      << out();
  const testsupport::GameReport report = testsupport::parseGameReport(out());
  EXPECT_GT(report.rows, 0) << out();
  EXPECT_EQ(err().find("TARNAVEL_TEST_PAD"), std::string::npos) << err();

  testsupport::closeMessageBox(box);
  EXPECT_EQ(testsupport::finishProgram(gamePid_, GAME_SECONDS), 0) << err();
  gamePid_ = -1;
}

}  // namespace
