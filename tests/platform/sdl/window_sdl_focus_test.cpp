// The SDL backend's keyboard against a real X server (a private Xvfb, no window manager), with
// keys pressed through the server's own input path (XTEST, by xdotool): what the window's queue
// gets around the moment it appears and when the focus comes and goes. The game's window is
// opened full screen the way the game opens it (createRenderWindow, with a stand-in scene).
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/render_window.h"
#include "game/controls.h"
#include "platform/pad_keys.h"
#include "platform/sdl/held_keys_x11.h"
#include "platform/sdl/keyboard_sdl.h"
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

// How many times the keyboard has asked the X server which keys it holds.
int serverQuestions = 0;

std::vector<SDL_Keysym> countedServerQuestion(SDL_Window* native) {
  ++serverQuestions;
  return sdl::keysDownOnServer(native);
}

class WindowFocusSdl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setPadKeys(padKeys());  // the game's keys for the pads, as it hands them over at start-up
    ASSERT_TRUE(xServer.start()) << "Xvfb did not start";
  }
  static void TearDownTestSuite() { xServer.stop(); }

  void SetUp() override {
    serverQuestions = 0;
    sdl::setHeldKeysQuery(countedServerQuestion);
  }

  void TearDown() override {
    // Nothing stays held for the next case, whatever this one did.
    shell("xdotool keyup Up keyup Left");
    if (windowHandle != nullptr) destroyRenderWindow();
    sdl::setHeldKeysQuery(nullptr);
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

  // How many times the backend has said the window got the focus (WM_ACTIVATE, active). With
  // no window manager nothing minimises or restores the window, so each is a focus gain.
  int activations() const {
    int n = 0;
    for (const Message& message : seen_) {
      if (message.number == WM_ACTIVATE && (message.wParam & 0xFFFF) != WA_INACTIVE) ++n;
    }
    return n;
  }

  // The window holds the keyboard focus: the backend has said so.
  bool waitForFocus() {
    return pumpUntil([&] { return activations() >= 1; });
  }

  // Hands SDL an event for the game's window as if its video driver had sent it: SDL's own key
  // state and focus know nothing of it.
  static void sendEvent(SDL_Event event) {
    if (event.type == SDL_WINDOWEVENT) {
      event.window.windowID = SDL_GetWindowID(sdl::gameNativeWindow());
    } else {
      event.key.windowID = SDL_GetWindowID(sdl::gameNativeWindow());
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  static SDL_Event keyEvent(SDL_Scancode scancode, SDL_Keycode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    return event;
  }

  static SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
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
  // The loop goes on taking messages while the key is held.
  for (int pass = 0; pass < 10; ++pass) pumpUntil([] { return true; });
  EXPECT_EQ(count(WM_KEYUP, VK_UP), 0);
  shell("xdotool keyup Up");
  EXPECT_TRUE(waitForMessage(WM_KEYUP, VK_UP)) << "the held key was never let go";
  EXPECT_EQ(count(WM_KEYDOWN, VK_UP), 1);
  // The server was asked which keys it holds when the focus came, and not again while the key
  // was held or to learn that it was let go.
  EXPECT_EQ(serverQuestions, activations());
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

// The keys the keyboard holds are let go when the focus goes, though SDL does not let go of them
// itself (its key state and focus never knew of them: the events are handed to the backend
// directly, as an SDL that leaves releasing to the program would send them). A key a pad still
// holds stays down until the pad lets go.
TEST_F(WindowFocusSdl, KeysTheKeyboardHoldsAreLetGoWhenTheFocusGoesThoughSdlKeepsThem) {
  openWindow();
  showAFrame();
  ASSERT_TRUE(waitForFocus());
  sdl::VirtualPad pad;
  ASSERT_TRUE(pad.attach());
  sendEvent(keyEvent(SDL_SCANCODE_LEFT, SDLK_LEFT, true));
  sendEvent(keyEvent(SDL_SCANCODE_UP, SDLK_UP, true));
  ASSERT_TRUE(waitForMessage(WM_KEYDOWN, VK_UP)) << "the keyboard's Up never came";
  ASSERT_TRUE(pad.setButton(SDL_CONTROLLER_BUTTON_A, true));  // Up
  ASSERT_TRUE(pumpUntil([&] { return count(WM_KEYDOWN, VK_UP) >= 2; }))
      << "the pad's Up never came";
  ASSERT_EQ(count(WM_KEYUP, 0), 0);

  sendEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  ASSERT_TRUE(pumpUntil([&] {
    return std::any_of(seen_.begin(), seen_.end(), [](const Message& message) {
      return message.number == WM_ACTIVATE && (message.wParam & 0xFFFF) == WA_INACTIVE;
    });
  })) << "the focus loss never reached the queue";
  EXPECT_EQ(count(WM_KEYUP, VK_LEFT), 1) << "Left stayed down after the focus went";
  EXPECT_EQ(count(WM_KEYUP, VK_UP), 0) << "Up went up while the pad still held it";
  ASSERT_TRUE(pad.setButton(SDL_CONTROLLER_BUTTON_A, false));
  EXPECT_TRUE(waitForMessage(WM_KEYUP, VK_UP)) << "Up stayed down after the pad let go";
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
  sendEvent(keyEvent(SDL_SCANCODE_UP, SDLK_UP, true));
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
    sendEvent(keyEvent(SDL_SCANCODE_PAUSE, SDLK_PAUSE, down));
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
