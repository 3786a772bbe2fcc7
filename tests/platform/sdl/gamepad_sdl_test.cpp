// Game pads reach the game's key table as the keys they stand for, through the real SDL backend
// and the real window procedure, with a pad made by SDL's virtual joystick (no device and no
// display needed: SDL's dummy video driver).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/render_window.h"
#include "game/controls.h"
#include "game/game_state.h"
#include "platform/pad_keys.h"
#include "platform/rumble.h"
#include "platform/sdl/gamepad_sdl.h"
#include "platform/sdl/test_pad_sdl.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace {

using namespace platform;

// Takes every message waiting to the window procedure; a few rounds, since SDL turns the
// virtual pad's new state into events while it pumps.
void pump() {
  for (int round = 0; round < 5; ++round) {
    Message message;
    while (peekMessage(message)) dispatchMessage(message);
    SDL_Delay(2);
  }
}

// The keys of the key table that are down.
std::set<int> keysDown() {
  std::set<int> down;
  for (int key = 0; key < 256; ++key) {
    if (keys[key].load() != 0) down.insert(key);
  }
  return down;
}

class GamepadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setPadKeys(padKeys());  // the game's keys for the pads, as it hands them over at start-up
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(registerWindowClass(WINDOW_CLASS_NAME, windowProc, currentInstance()))
        << SDL_GetError();
    windowHandle = createWindow(WINDOW_CLASS_NAME, "pad test", 640, 480, currentInstance());
    ASSERT_NE(windowHandle, nullptr);
  }

  static void TearDownTestSuite() {
    destroyWindow(windowHandle);
    windowHandle = nullptr;
    unregisterWindowClass(WINDOW_CLASS_NAME, currentInstance());
  }

  void SetUp() override {
    for (auto& key : keys) key = 0;
    ASSERT_TRUE(pad_.attach());
    pump();
    ASSERT_EQ(SDL_NumJoysticks(), 1);
    ASSERT_TRUE(SDL_IsGameController(0)) << "the virtual pad is not taken as a game controller";
    ASSERT_EQ(keysDown(), std::set<int>{}) << "a pad at rest holds keys";
  }

  void TearDown() override {
    pad_.detach();
    pump();
  }

  sdl::VirtualPad pad_;
};

// The axis positions below come from what the player is told, not from the backend's constants:
// the stick turns once pushed past about a third of its way (README, "Playing"), so a quarter
// of the way (8192 of 32767) turns nothing and half of it (16384) turns. The trigger brakes when
// pulled well in; a quarter of its travel does not.
constexpr int QUARTER_WAY = 8192;
constexpr int HALF_WAY = 16384;

// One control moved to a value, and the key it gives (0: none).
struct ControlCase {
  const char* name;  // SDL's name of the button or axis
  bool axis;
  int value;  // for an axis
  int key;
};

const ControlCase CONTROL_CASES[] = {
    {"dpleft", false, 1, VK_LEFT},
    {"dpright", false, 1, VK_RIGHT},
    {"a", false, 1, VK_UP},
    {"b", false, 1, VK_DOWN},
    {"rightshoulder", false, 1, VK_ADD},
    {"leftshoulder", false, 1, VK_SUBTRACT},
    {"y", false, 1, VK_A},
    {"start", false, 1, VK_ESCAPE},
    {"back", false, 1, VK_PAUSE},
    {"x", false, 1, 0},
    {"dpup", false, 1, 0},
    {"dpdown", false, 1, 0},
    {"leftx", true, -32768, VK_LEFT},
    {"leftx", true, 32767, VK_RIGHT},
    {"leftx", true, -QUARTER_WAY, 0},  // inside the dead zone
    {"leftx", true, QUARTER_WAY, 0},
    {"leftx", true, -HALF_WAY, VK_LEFT},
    {"leftx", true, HALF_WAY, VK_RIGHT},
    {"lefty", true, -32768, 0},
    {"rightx", true, 32767, 0},
    {"lefttrigger", true, 32767, VK_DOWN},
    {"lefttrigger", true, QUARTER_WAY, 0},
    {"righttrigger", true, 32767, 0},
};

TEST_F(GamepadTest, EachControlReachesTheKeyTableAsItsKeyAndLetsGoAgain) {
  for (const ControlCase& c : CONTROL_CASES) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    if (c.axis) {
      ASSERT_TRUE(pad_.setAxis(SDL_GameControllerGetAxisFromString(c.name), c.value));
    } else {
      ASSERT_TRUE(pad_.setButton(SDL_GameControllerGetButtonFromString(c.name), true));
    }
    pump();
    EXPECT_EQ(keysDown(), c.key == 0 ? std::set<int>{} : std::set<int>{c.key});
    if (c.axis) {
      pad_.setAxis(SDL_GameControllerGetAxisFromString(c.name), 0);
    } else {
      pad_.setButton(SDL_GameControllerGetButtonFromString(c.name), false);
    }
    pump();
    EXPECT_EQ(keysDown(), std::set<int>{});
  }
}

// Once turning, the stick lets go only well inside the third it was pushed past, so a stick
// resting near that edge does not chatter: at 0.3 of its way (9830) it still turns, at a fifth
// (6554) it has let go.
TEST_F(GamepadTest, TheStickLetsGoOnlyWellInsideItsDeadZone) {
  pad_.setAxis(SDL_CONTROLLER_AXIS_LEFTX, -HALF_WAY);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{VK_LEFT});
  pad_.setAxis(SDL_CONTROLLER_AXIS_LEFTX, -9830);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{VK_LEFT}) << "let go near the edge of the dead zone";
  pad_.setAxis(SDL_CONTROLLER_AXIS_LEFTX, -6554);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{});
  // Straight across: left lets go and right takes over.
  pad_.setAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  pump();
  pad_.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{VK_RIGHT});
}

TEST_F(GamepadTest, TwoControlsOnOneKeyHoldItUntilBothLetGo) {
  pad_.setButton(SDL_CONTROLLER_BUTTON_B, true);
  pad_.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{VK_DOWN});
  pad_.setButton(SDL_CONTROLLER_BUTTON_B, false);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{VK_DOWN}) << "the trigger still brakes";
  pad_.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{});
}

TEST_F(GamepadTest, UnpluggingLetsGoOfWhatThePadHeldAndPluggingInAgainWorks) {
  pad_.setButton(SDL_CONTROLLER_BUTTON_A, true);
  pad_.setButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  pad_.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  pad_.setButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  pump();
  EXPECT_EQ(keysDown(), (std::set<int>{VK_UP, VK_LEFT, VK_DOWN, VK_ADD}));

  pad_.detach();
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{});

  ASSERT_TRUE(pad_.attach());
  pump();
  pad_.setButton(SDL_CONTROLLER_BUTTON_Y, true);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{VK_A});
  pad_.setButton(SDL_CONTROLLER_BUTTON_Y, false);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{});
}

TEST_F(GamepadTest, TwoPadsHoldTheSameKeyEachOnItsOwn) {
  sdl::VirtualPad second;
  ASSERT_TRUE(second.attach());
  pump();
  pad_.setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  second.setAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{VK_RIGHT});
  second.detach();  // unplugging one pad leaves the other's hold
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{VK_RIGHT});
  pad_.setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{});
}

// SDL's own event wait would read a plugged-in pad every millisecond until an event came, and
// a quiet pad sends none: a minute's wait would end in a minute, with nothing. The backend
// rests briefly instead, says something may be waiting, and the pump after it reads the pad.
TEST_F(GamepadTest, WithAPadPluggedInAWaitIsAShortRestAndThePumpReadsThePad) {
  ASSERT_TRUE(sdl::padsNeedPolling());
  EXPECT_TRUE(waitMessage(60000));
  pad_.setButton(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_TRUE(waitMessage(60000));
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{VK_ESCAPE});
  pad_.setButton(SDL_CONTROLLER_BUTTON_START, false);
  pump();
  EXPECT_EQ(keysDown(), std::set<int>{});
}

// A rumble reaches the pad's motors through SDL's game-controller rumble; the virtual pad's
// rumble callback is where the motors would be.
TEST_F(GamepadTest, ARumbleReachesThePadsMotors) {
  EXPECT_EQ(pad_.rumbleCount(), 0);
  rumblePads(0xC000, 0x6000, 250);
  EXPECT_EQ(pad_.rumbleCount(), 1);
  EXPECT_EQ(pad_.lastLowRumble(), 0xC000);
  EXPECT_EQ(pad_.lastHighRumble(), 0x6000);
}

// A rumble stopped before its time (the pause, the end of the run) stills the motors at once;
// stopping still motors asks the pad nothing.
TEST_F(GamepadTest, AStoppedRumbleStillsTheMotorsAtOnce) {
  rumblePads(0xC000, 0x6000, 250);
  stopRumble();
  EXPECT_EQ(pad_.rumbleCount(), 2);
  EXPECT_EQ(pad_.lastLowRumble(), 0);
  EXPECT_EQ(pad_.lastHighRumble(), 0);
  stopRumble();
  EXPECT_EQ(pad_.rumbleCount(), 2);
}

TEST_F(GamepadTest, WithoutPadsARumbleDoesNothing) {
  pad_.detach();
  pump();
  rumblePads(0xC000, 0x6000, 250);  // nothing to rumble, nothing goes wrong
  EXPECT_EQ(pad_.rumbleCount(), 0);
}

}  // namespace
