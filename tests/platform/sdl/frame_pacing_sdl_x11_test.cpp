// Frame pacing on the SDL backend against real X servers and real Mesa: on a private Xvfb, the
// swap interval syncSwapsToDisplay reports is the one SDL reads back from the driver (0 where
// it offers no vertical sync), and the waits of precise_wait_test.cpp on SDL's X11 event queue;
// on Xorg with the dummy video driver (root only, skipped without it), the refresh rate of the
// desktop's mode and of the game's 75 Hz full-screen mode. Label "e2e": it starts X servers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/window.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/x_server.h"

namespace {

using namespace platform;

constexpr const char* CLASS_NAME = "frame pacing test";

MessageResult ignoreEverything(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

// Xvfb for the whole program, so that the shared wait cases run on SDL's X11 driver too.
class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_TRUE(xvfb_.start()) << "Xvfb did not start";
  }
  void TearDown() override { xvfb_.stop(); }

 private:
  testsupport::XServer xvfb_{{"-br"}};
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The steps the game's window code takes, up to a GL context current on the window, and their
// undoing; the window full screen when a mode is held.
class PacedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registerWindowClass(CLASS_NAME, ignoreEverything, currentInstance()));
  }
  void TearDown() override {
    if (context_ != nullptr) {
      makeGlContextCurrent(nullptr, nullptr);
      deleteGlContext(context_);
    }
    if (surface_ != nullptr) releaseSurface(window_, surface_);
    if (window_ != nullptr) destroyWindow(window_);
    restoreDisplayMode();
    unregisterWindowClass(CLASS_NAME, currentInstance());
  }

  void openWindow(int width, int height) {
    window_ = createWindow(CLASS_NAME, "Frame pacing", width, height, currentInstance());
    ASSERT_NE(window_, nullptr);
    surface_ = acquireSurface(window_);
    ASSERT_NE(surface_, nullptr);
    const PixelFormatRequest request;
    ASSERT_TRUE(setPixelFormat(surface_, choosePixelFormat(surface_, request), request))
        << SDL_GetError();
    context_ = createGlContext(surface_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    ASSERT_TRUE(makeGlContextCurrent(surface_, context_)) << SDL_GetError();
    showWindow(window_);
  }

  WindowHandle window_ = nullptr;
  SurfaceHandle surface_ = nullptr;
  GlContextHandle context_ = nullptr;
};

using SwapSyncSdl = PacedWindow;

TEST_F(SwapSyncSdl, TheIntervalGrantedIsTheOneTheDriverReadsBack) {
  EXPECT_EQ(syncSwapsToDisplay(), 0) << "no context is current yet";
  openWindow(640, 480);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0) << "a context is made current unpaced";
  EXPECT_EQ(currentSwapInterval(), 0);

  const int granted = syncSwapsToDisplay();
  std::printf("Vertical sync on Xvfb: swap interval %d granted\n", granted);
  RecordProperty("swapIntervalGranted", granted);
  EXPECT_EQ(granted, SDL_GL_GetSwapInterval());
  EXPECT_EQ(currentSwapInterval(), granted);
  EXPECT_TRUE(granted == -1 || granted >= 0) << granted;

  // Made current again, the context swaps unpaced until asked again.
  ASSERT_TRUE(makeGlContextCurrent(surface_, context_));
  EXPECT_EQ(currentSwapInterval(), 0);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  EXPECT_EQ(syncSwapsToDisplay(), granted);
}

// Xorg's dummy driver offers real mode changes at 60 and 75 Hz, where Xvfb has one mode: the
// rates are read there.
testsupport::XServer xorg(testsupport::XServerKind::XorgDummy, {"-br"});
bool xorgStarted = false;
std::string xvfbDisplay;

class RefreshRateSdl : public PacedWindow {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    xvfbDisplay = display != nullptr ? display : "";
    xorgStarted = xorg.start();
  }
  static void TearDownTestSuite() {
    xorg.stop();
    setenv("DISPLAY", xvfbDisplay.c_str(), 1);
  }
  void SetUp() override {
    if (!xorgStarted) {
      if (testsupport::everySuiteMustRun()) {
        FAIL() << "Xorg with the dummy video driver did not start, and TARNAVEL_REQUIRE_ALL asks "
                  "every suite to run (it needs root and xserver-xorg-video-dummy)";
      }
      GTEST_SKIP() << "Xorg with the dummy video driver did not start (it needs root and the "
                      "package xserver-xorg-video-dummy)";
    }
    PacedWindow::SetUp();
  }

  // Pumps the queue until the X server shows `mode` ("WIDTHxHEIGHT@HZ"); whether it did.
  static bool serverShows(const std::string& mode) {
    return testsupport::eventually([&] {
      Message message;
      while (peekMessage(message)) {
      }
      return testsupport::currentMode() == mode;
    });
  }
};

TEST_F(RefreshRateSdl, TheRateIsTheDesktopsThenTheGamesFullScreenModes) {
  ASSERT_TRUE(serverShows("1920x1080@60"));
  const int desktop = displayRefreshRate();
  EXPECT_GE(desktop, 59);
  EXPECT_LE(desktop, 61);

  ASSERT_TRUE(changeDisplayMode({1024, 768, 32, 75}));
  openWindow(1024, 768);
  ASSERT_TRUE(serverShows("1024x768@75"));
  const int game = displayRefreshRate();
  std::printf("Refresh rates: desktop %d Hz, the game's 1024x768@75 mode %d Hz\n", desktop, game);
  EXPECT_GE(game, 74);
  EXPECT_LE(game, 76);

  // The same promise of the swap interval as on Xvfb, with Xorg's GLX.
  const int granted = syncSwapsToDisplay();
  std::printf("Vertical sync on Xorg's dummy driver: swap interval %d granted\n", granted);
  EXPECT_EQ(granted, SDL_GL_GetSwapInterval());
}

}  // namespace
