// The SDL backend's keyboard against a real X server (a private Xvfb, no window manager), with
// keys pressed through the server's own input path (XTEST, by xdotool): what the window's queue
// gets around the moment it appears and when the focus comes and goes. The game's window is
// opened full screen the way the game opens it (createRenderWindow, with a stand-in scene).
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/render_window.h"
#include "platform/sdl/test_pad_sdl.h"
#include "platform/sdl/window_sdl_internal.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace {

using namespace platform;
using testsupport::shell;

testsupport::XServer xServer({"-br"});

class WindowFocusSdl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(xServer.start()) << "Xvfb did not start"; }
  static void TearDownTestSuite() { xServer.stop(); }

  void TearDown() override {
    // Nothing stays held for the next case, whatever this one did.
    shell("xdotool keyup Up keyup Left");
    if (windowHandle != nullptr) destroyRenderWindow();
  }

  void openWindow() {
    ASSERT_TRUE(createRenderWindow("Tarnavel 3D", nullptr, 1024, 768, 32, 0, 1));
  }

  // Draws and shows one frame, as the game's first.
  static void showAFrame() {
    glClearColor(0.2f, 0.45f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(swapBuffers(deviceContext));
  }

  // Takes messages from the queue into seen_ until `condition` (which reads seen_) holds, or
  // `seconds` have passed. Whether it held.
  bool pumpUntil(const std::function<bool()>& condition, int seconds = 10) {
    return testsupport::eventually(
        [&] {
          Message message;
          while (peekMessage(message)) seen_.push_back(message);
          return condition();
        },
        seconds);
  }

  // How many messages `number` for `key` (any key when 0) the queue has given so far.
  int count(uint32_t number, uintptr_t key) const {
    int n = 0;
    for (const Message& message : seen_) {
      if (message.number == number && (key == 0 || message.wParam == key)) ++n;
    }
    return n;
  }

  // Whether a message `number` for `key` (any key when 0) has come, waiting for it.
  bool waitForMessage(uint32_t number, uintptr_t key) {
    return pumpUntil([&] { return count(number, key) >= 1; });
  }

  // The window holds the keyboard focus: the backend has said so (WM_ACTIVATE, active).
  bool waitForFocus() {
    return pumpUntil([&] {
      for (const Message& message : seen_) {
        if (message.number == WM_ACTIVATE && (message.wParam & 0xFFFF) != WA_INACTIVE) return true;
      }
      return false;
    });
  }

  std::vector<Message> seen_;
};

TEST_F(WindowFocusSdl, AKeyTappedAsTheFirstFrameShowsIsSeen) {
  openWindow();
  showAFrame();
  // At once, before the loop has taken anything from the server: SDL has not yet acted on the
  // focus it was given (it holds a focus change back after setting the display mode).
  shell("xdotool keydown Up keyup Up");
  EXPECT_TRUE(waitForMessage(WM_KEYUP, VK_UP)) << "the tap never reached the queue";
  EXPECT_EQ(count(WM_KEYDOWN, VK_UP), 1);
  EXPECT_EQ(count(WM_KEYUP, VK_UP), 1);
}

TEST_F(WindowFocusSdl, AKeyHeldBeforeTheWindowGetsTheFocusCountsAsPressedUntilLetGo) {
  // Pressed while no window of the game exists (the server gives it to its root window).
  shell("xdotool keydown Up");
  openWindow();
  showAFrame();
  ASSERT_TRUE(waitForFocus());
  EXPECT_TRUE(waitForMessage(WM_KEYDOWN, VK_UP)) << "the held key was not taken at the focus";
  EXPECT_EQ(count(WM_KEYUP, VK_UP), 0);
  shell("xdotool keyup Up");
  EXPECT_TRUE(waitForMessage(WM_KEYUP, VK_UP)) << "the held key was never let go";
  EXPECT_EQ(count(WM_KEYDOWN, VK_UP), 1);
}

TEST_F(WindowFocusSdl, KeysHeldWhenTheFocusGoesAreLetGo) {
  openWindow();
  showAFrame();
  ASSERT_TRUE(waitForFocus());
  shell("xdotool keydown Left");
  ASSERT_TRUE(waitForMessage(WM_KEYDOWN, VK_LEFT)) << "the window never saw the key";
  // The focus goes to the root window while Left is still held; its release would reach
  // another window, so the window lets go of it itself.
  const std::string info = shell("xwininfo -root");
  const size_t id = info.find("Window id: ");
  ASSERT_NE(id, std::string::npos) << info;
  shell("xdotool windowfocus " + info.substr(id + 11, info.find(' ', id + 11) - id - 11));
  EXPECT_TRUE(waitForMessage(WM_KEYUP, VK_LEFT)) << "Left stayed down after the focus went";
  shell("xdotool keyup Left");
}

// Under load SDL can hand over its own key-down for a key after the focus has already found that
// key held on the server and pressed it. That key-down is the same press, not a second one: a
// key acted on once per press (P pauses, P again resumes) must not see two.
TEST_F(WindowFocusSdl, SdlsKeyDownAfterTheFocusPressedTheHeldKeyIsNoSecondPress) {
  shell("xdotool keydown Up");
  openWindow();
  showAFrame();
  ASSERT_TRUE(waitForFocus());
  ASSERT_TRUE(waitForMessage(WM_KEYDOWN, VK_UP)) << "the held key was not taken at the focus";
  SDL_Event late{};
  late.type = SDL_KEYDOWN;
  late.key.windowID = SDL_GetWindowID(sdl::gameNativeWindow());
  late.key.state = SDL_PRESSED;
  late.key.keysym.scancode = SDL_SCANCODE_UP;
  late.key.keysym.sym = SDLK_UP;
  ASSERT_EQ(SDL_PushEvent(&late), 1) << SDL_GetError();
  pumpUntil([&] { return count(WM_KEYDOWN, VK_UP) >= 2; });
  ASSERT_EQ(count(WM_KEYDOWN, VK_UP), 2) << "SDL's key-down never reached the queue";
  int presses = 0;
  for (const Message& message : seen_) {
    if (message.number == WM_KEYDOWN && message.wParam == VK_UP &&
        (message.lParam & KEY_WAS_DOWN) == 0) {
      ++presses;
    }
  }
  EXPECT_EQ(presses, 1) << "one press of Up came as two";
}

// The keyboard and a pad both hold Pause, and both let go (the keyboard first): the next press
// of Pause on the keyboard is a new press, not a repeat, or it would not pause. (SDL's key events
// are handed to the backend directly; the pad is SDL's virtual one.)
TEST_F(WindowFocusSdl, AKeyTheKeyboardPressesAgainAfterItAndAPadLetGoIsANewPress) {
  openWindow();
  showAFrame();
  ASSERT_TRUE(waitForFocus());
  sdl::VirtualPad pad;
  ASSERT_TRUE(pad.attach());
  const auto keyboardPause = [&](bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(sdl::gameNativeWindow());
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_SCANCODE_PAUSE;
    event.key.keysym.sym = SDLK_PAUSE;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  };
  const auto pauseMessages = [&](uint32_t number, int n) {
    return pumpUntil([&] { return count(number, VK_PAUSE) >= n; });
  };
  keyboardPause(true);
  ASSERT_TRUE(pauseMessages(WM_KEYDOWN, 1)) << "the keyboard's Pause never came";
  ASSERT_TRUE(pad.setButton(SDL_CONTROLLER_BUTTON_BACK, true));
  ASSERT_TRUE(pauseMessages(WM_KEYDOWN, 2)) << "the pad's Back never came";
  keyboardPause(false);
  ASSERT_TRUE(pad.setButton(SDL_CONTROLLER_BUTTON_BACK, false));
  ASSERT_TRUE(pauseMessages(WM_KEYUP, 1)) << "Pause was never let go";
  keyboardPause(true);
  ASSERT_TRUE(pauseMessages(WM_KEYDOWN, 3)) << "the second press of Pause never came";
  keyboardPause(false);
  size_t second = 0;
  for (size_t i = 0; i < seen_.size(); ++i) {
    if (seen_[i].number == WM_KEYDOWN && seen_[i].wParam == VK_PAUSE) second = i;
  }
  EXPECT_EQ(seen_[second].lParam & KEY_WAS_DOWN, 0) << "the second press of Pause came as a repeat";
}

}  // namespace
