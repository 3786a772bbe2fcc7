// What the headless backend tells a game about frame pacing, so that the game's tests can see each
// outcome: vertical sync granted (1) once a context is current, taken away again when a context
// is made current, refused by a failed step; the display's refresh rate as the test sets it; a
// wait until a deadline counted as a wait for messages.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/display.h"
#include "platform/headless/window_headless.h"
#include "platform/window.h"

namespace {

using namespace platform;
using headless::Step;

MessageResult ignoreEverything(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

class FramePacingHeadless : public ::testing::Test {
 protected:
  void SetUp() override { headless::resetWindowSystem(); }
  void TearDown() override { headless::resetWindowSystem(); }

  // A window with its context current, as the game's is when it asks for vertical sync.
  void makeContextCurrent() {
    ASSERT_TRUE(registerWindowClass("pacing", ignoreEverything, currentInstance()));
    WindowHandle window = createWindow("pacing", "pacing", 640, 480, currentInstance());
    ASSERT_NE(window, nullptr);
    surface_ = acquireSurface(window);
    ASSERT_NE(surface_, nullptr);
    const PixelFormatRequest request;
    ASSERT_TRUE(setPixelFormat(surface_, choosePixelFormat(surface_, request), request));
    context_ = createGlContext(surface_);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(makeGlContextCurrent(surface_, context_));
  }

  SurfaceHandle surface_ = nullptr;
  GlContextHandle context_ = nullptr;
};

TEST_F(FramePacingHeadless, VerticalSyncIsGrantedForTheCurrentContextUntilItIsMadeCurrentAgain) {
  EXPECT_EQ(syncSwapsToDisplay(), 0) << "no context is current";
  EXPECT_EQ(currentSwapInterval(), 0);

  makeContextCurrent();
  EXPECT_EQ(currentSwapInterval(), 0) << "a context is made current unpaced";
  EXPECT_EQ(syncSwapsToDisplay(), 1);
  EXPECT_EQ(currentSwapInterval(), 1);
  EXPECT_EQ(headless::windowSystemState().swapIntervalAsked, 1);
  EXPECT_EQ(headless::windowSystemState().swapInterval, 1);

  ASSERT_TRUE(makeGlContextCurrent(surface_, context_));
  EXPECT_EQ(currentSwapInterval(), 0);
  ASSERT_TRUE(makeGlContextCurrent(nullptr, nullptr));
  EXPECT_EQ(syncSwapsToDisplay(), 0) << "no context is current";
}

TEST_F(FramePacingHeadless, AFailedSyncStepIsADriverWithNoVerticalSync) {
  makeContextCurrent();
  headless::failStep(Step::SyncSwaps);
  EXPECT_EQ(syncSwapsToDisplay(), 0);
  EXPECT_EQ(currentSwapInterval(), 0);
  EXPECT_EQ(headless::windowSystemState().swapIntervalAsked, 1);
  EXPECT_EQ(headless::windowCallLog().back(), "syncSwapsToDisplay failed");
}

TEST_F(FramePacingHeadless, TheRefreshRateIsTheOneTheTestSets) {
  EXPECT_EQ(displayRefreshRate(), 60);
  for (const int hz : {75, 144, 0}) {
    headless::setDisplayRefreshRate(hz);
    EXPECT_EQ(displayRefreshRate(), hz);
  }
  headless::resetWindowSystem();
  EXPECT_EQ(displayRefreshRate(), 60);
}

// The wait watches the queue through the backend's wait (a deadline a few milliseconds off is
// mostly a precise sleep, which is not counted).
TEST_F(FramePacingHeadless, AWaitUntilADeadlineIsCountedAsAWaitForMessages) {
  EXPECT_FALSE(waitMessageUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
  EXPECT_GE(headless::windowSystemState().messageWaits, 1);
}

}  // namespace
