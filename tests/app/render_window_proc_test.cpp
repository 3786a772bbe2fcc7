// The window procedure's message table, driven both directly and through the message queue.
#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/pause.h"
#include "game/run_state.h"
#include "game/simulation.h"
#include "platform/headless/offscreen_gl.h"
#include "platform/virtual_keys.h"
#include "tests/app/window_fixture.h"

namespace {

using namespace platform;

class WindowProcTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(createRenderWindow("Tarnavel 3D", nullptr, 1024, 768, 32, 75, 1));
  }
  void TearDown() override {
    destroyRenderWindow();
    WindowTest::TearDown();
  }

  static MessageResult send(uint32_t message, uintptr_t wParam, intptr_t lParam = 0) {
    return windowProc(windowHandle, message, wParam, lParam);
  }

  // Every message waiting, or just the quit if that is all.
  static std::vector<Message> drainQueue() {
    std::vector<Message> taken;
    Message message;
    while (peekMessage(message)) taken.push_back(message);
    return taken;
  }
};

// Fields in the order the table below lists them; padding in a five-row test table costs nothing.
struct ActivateCase {  // NOLINT(clang-analyzer-optin.performance.Padding)
  const char* name;
  uint8_t activeBefore;
  uint32_t state;  // WA_*
  bool minimised;
  uint8_t activeAfter;
};

const ActivateCase ACTIVATE_CASES[] = {
    {"ActivatedShown", 0, WA_ACTIVE, false, 1},
    {"InactiveButNotMinimisedKeepsDrawing", 1, WA_INACTIVE, false, 1},
    {"Minimised", 1, WA_INACTIVE, true, 0},
    {"ActivatedWhileStillMinimised", 0, WA_ACTIVE, true, 0},
    {"ClickActivated", 0, 2, false, 1},
};

class ActivateTest : public WindowProcTest, public ::testing::WithParamInterface<ActivateCase> {};

TEST_P(ActivateTest, OnlyTheMinimisedFlagDecides) {
  const ActivateCase& c = GetParam();
  appActive = c.activeBefore;
  EXPECT_EQ(send(WM_ACTIVATE, makeActivateParam(c.state, c.minimised)), 0);
  EXPECT_EQ(appActive, c.activeAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, ActivateTest, ::testing::ValuesIn(ACTIVATE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowProcTest, KeyDownAndUpSetAndClearOnlyTheirOwnEntry) {
  for (int code : {int(VK_ESCAPE), int(VK_LEFT), int(VK_UP), int(VK_RIGHT), int(VK_DOWN),
                   int(VK_SHIFT), int(VK_A), int(VK_ADD), int(VK_SUBTRACT), 0, 255}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(send(WM_KEYDOWN, uintptr_t(code), 1), 0);
    for (int other = 0; other < 256; ++other) EXPECT_EQ(keys[other], other == code ? 1 : 0);
    // An auto-repeat sets it again.
    EXPECT_EQ(send(WM_KEYDOWN, uintptr_t(code), 1 | KEY_WAS_DOWN), 0);
    EXPECT_EQ(keys[code], 1);
    EXPECT_EQ(send(WM_KEYUP, uintptr_t(code), 1 | KEY_WAS_DOWN | KEY_RELEASED), 0);
    for (int other = 0; other < 256; ++other) EXPECT_EQ(keys[other], 0);
  }
}

// Pausing toggles on the press of a pause key, never on its auto-repeat, and every press
// counts: two presses that come between two ticks pause and resume before the tick sees them.
struct KeyEvent {
  uint32_t message;
  uintptr_t key;
  intptr_t flags;
};
constexpr uintptr_t VK_P = VK_A + ('P' - 'A');
constexpr uintptr_t VK_F12 = VK_F1 + 11;
constexpr KeyEvent PRESS_P{WM_KEYDOWN, VK_P, 1};
constexpr KeyEvent REPEAT_P{WM_KEYDOWN, VK_P, 1 | KEY_WAS_DOWN};
constexpr KeyEvent RELEASE_P{WM_KEYUP, VK_P, 1 | KEY_WAS_DOWN | KEY_RELEASED};
constexpr KeyEvent PRESS_PAUSE{WM_KEYDOWN, VK_PAUSE, 1};
constexpr KeyEvent RELEASE_PAUSE{WM_KEYUP, VK_PAUSE, 1 | KEY_WAS_DOWN | KEY_RELEASED};

struct PauseKeyCase {
  const char* name;
  std::vector<KeyEvent> events;  // all between two ticks
  bool paused;
};

const PauseKeyCase PAUSE_KEY_CASES[] = {
    {"PPauses", {PRESS_P, RELEASE_P}, true},
    {"ThePauseKeyPauses", {PRESS_PAUSE, RELEASE_PAUSE}, true},
    {"PHeldWithItsAutoRepeatPausesOnce", {PRESS_P, REPEAT_P, REPEAT_P, REPEAT_P, RELEASE_P}, true},
    {"TwoPressesPauseAndResume", {PRESS_P, RELEASE_P, PRESS_P, RELEASE_P}, false},
    {"PThenThePauseKeyResume", {PRESS_P, RELEASE_P, PRESS_PAUSE, RELEASE_PAUSE}, false},
    {"ThreePressesLeaveItPaused", {PRESS_P, RELEASE_P, PRESS_P, RELEASE_P, PRESS_P}, true},
    {"OtherKeysDoNot",
     {{WM_KEYDOWN, VK_UP, 1},
      {WM_KEYDOWN, VK_ESCAPE, 1},
      {WM_KEYDOWN, VK_F12, 1},
      {WM_SYSKEYDOWN, VK_P, 1 | KEY_ALT_DOWN}},
     false},
};

class PauseKeyTest : public WindowProcTest, public ::testing::WithParamInterface<PauseKeyCase> {
 protected:
  void SetUp() override {
    WindowProcTest::SetUp();
    setPaused(false);
  }
  void TearDown() override {
    setPaused(false);
    WindowProcTest::TearDown();
  }
};

TEST_P(PauseKeyTest, TogglesOnEachPressNotWhileHeld) {
  const PauseKeyCase& c = GetParam();
  EXPECT_TRUE(runTimerTick());
  for (const KeyEvent& event : c.events) EXPECT_EQ(send(event.message, event.key, event.flags), 0);
  EXPECT_EQ(isPaused(), c.paused);
  // The next tick runs the simulation only when the game is not paused.
  EXPECT_EQ(runTimerTick(), !c.paused);
}

INSTANTIATE_TEST_SUITE_P(Table, PauseKeyTest, ::testing::ValuesIn(PAUSE_KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A paused game takes no presses, yet a tap of Escape shorter than a tick must still end it.
TEST_F(PauseKeyTest, EscapeTappedBetweenTwoPausedTicksEndsTheRun) {
  quitRequested = 0;
  EXPECT_EQ(send(PRESS_P.message, PRESS_P.key, PRESS_P.flags), 0);
  ASSERT_TRUE(isPaused());
  EXPECT_FALSE(runTimerTick());
  EXPECT_EQ(send(WM_KEYDOWN, VK_ESCAPE, 1), 0);
  EXPECT_EQ(send(WM_KEYUP, VK_ESCAPE, 1 | KEY_WAS_DOWN | KEY_RELEASED), 0);
  EXPECT_FALSE(runTimerTick());
  EXPECT_EQ(quitRequested.load(), 1);
  quitRequested = 0;
}

// Keys tapped while paused do nothing, then or once the game goes on: Up does not start the
// skier and A does not switch the skier model on the first tick after P resumes.
TEST_F(PauseKeyTest, KeysTappedWhilePausedDoNothingOnResume) {
  resetRunState();
  const int16_t modelBefore = articulatedSkier;
  EXPECT_EQ(send(PRESS_P.message, PRESS_P.key, PRESS_P.flags), 0);
  EXPECT_EQ(send(RELEASE_P.message, RELEASE_P.key, RELEASE_P.flags), 0);
  ASSERT_TRUE(isPaused());
  EXPECT_FALSE(runTimerTick());
  for (const uint8_t key : {VK_UP, VK_A}) {
    EXPECT_EQ(send(WM_KEYDOWN, key, 1), 0);
    EXPECT_EQ(send(WM_KEYUP, key, 1 | KEY_WAS_DOWN | KEY_RELEASED), 0);
  }
  EXPECT_FALSE(runTimerTick());
  EXPECT_EQ(send(PRESS_P.message, PRESS_P.key, PRESS_P.flags), 0);
  EXPECT_EQ(send(RELEASE_P.message, RELEASE_P.key, RELEASE_P.flags), 0);
  ASSERT_FALSE(isPaused());
  EXPECT_TRUE(runTimerTick());
  EXPECT_EQ(skiing, 0) << "Up tapped while paused started the skier";
  EXPECT_EQ(articulatedSkier, modelBefore) << "A tapped while paused switched the model";
}

// One slow frame can hand the window procedure a batch of key messages that the next tick sees
// together. The order inside the batch decides: a press made before the pause key acts (the
// tick it would have had still runs), one made while paused is let go of, also when the resume
// comes in the same batch.
constexpr KeyEvent PRESS_UP{WM_KEYDOWN, VK_UP, 1};
constexpr KeyEvent RELEASE_UP{WM_KEYUP, VK_UP, 1 | KEY_WAS_DOWN | KEY_RELEASED};
constexpr KeyEvent PRESS_ESCAPE{WM_KEYDOWN, VK_ESCAPE, 1};
constexpr KeyEvent RELEASE_ESCAPE{WM_KEYUP, VK_ESCAPE, 1 | KEY_WAS_DOWN | KEY_RELEASED};

struct PressBesidePauseCase {
  const char* name;
  bool pausedBefore;
  std::vector<KeyEvent> events;  // one batch, between two ticks
  bool nextTickSimulates;
  int16_t skiing;  // after that tick
  int32_t quit;
  bool pausedAfter;  // the tick after that one runs the simulation only when not
};

const PressBesidePauseCase PRESSES_BESIDE_PAUSE[] = {
    {"UpTappedJustBeforePStillStarts", false, {PRESS_UP, RELEASE_UP, PRESS_P}, true, 1, 0, true},
    {"UpHeldIntoThePauseStarts", false, {PRESS_UP, PRESS_P}, true, 1, 0, true},
    {"UpTappedJustAfterPIsDropped",
     false,
     {PRESS_P, RELEASE_P, PRESS_UP, RELEASE_UP},
     false,
     0,
     0,
     true},
    {"UpBeforePauseAndResumeStarts",
     false,
     {PRESS_UP, RELEASE_UP, PRESS_P, PRESS_PAUSE},
     true,
     1,
     0,
     false},
    {"EscapeJustBeforePEnds", false, {PRESS_ESCAPE, RELEASE_ESCAPE, PRESS_P}, true, 0, 1, true},
    {"PAloneRunsNoTick", false, {PRESS_P, RELEASE_P}, false, 0, 0, true},
    {"UpTappedWhilePausedThenResumeIsDropped",
     true,
     {PRESS_UP, RELEASE_UP, PRESS_P},
     true,
     0,
     0,
     false},
    {"UpTappedJustAfterResumeStarts",
     true,
     {PRESS_P, RELEASE_P, PRESS_UP, RELEASE_UP},
     true,
     1,
     0,
     false},
    {"EscapeTappedWhilePausedEnds", true, {PRESS_ESCAPE, RELEASE_ESCAPE}, false, 0, 1, true},
};

void PrintTo(const PressBesidePauseCase& c, std::ostream* out) { *out << c.name; }

class PressBesidePauseTest : public WindowProcTest,
                             public ::testing::WithParamInterface<PressBesidePauseCase> {
 protected:
  void SetUp() override {
    WindowProcTest::SetUp();
    for (auto& key : keys) key = 0;
  }
  void TearDown() override {
    setPaused(false);
    for (auto& key : keys) key = 0;
    WindowProcTest::TearDown();
  }
};

TEST_P(PressBesidePauseTest, ActsWhenMadeBeforeThePause) {
  const PressBesidePauseCase& c = GetParam();
  resetRunState();
  quitRequested = 0;
  setPaused(c.pausedBefore);
  EXPECT_EQ(runTimerTick(), !c.pausedBefore);  // the tick before the batch takes what was there
  for (const KeyEvent& event : c.events) EXPECT_EQ(send(event.message, event.key, event.flags), 0);
  EXPECT_EQ(runTimerTick(), c.nextTickSimulates);
  EXPECT_EQ(skiing, c.skiing);
  EXPECT_EQ(quitRequested.load(), c.quit);
  EXPECT_EQ(isPaused(), c.pausedAfter);
  EXPECT_EQ(runTimerTick(), !c.pausedAfter);
  EXPECT_EQ(skiing, c.skiing) << "a press lasted into the tick after the batch";
  quitRequested = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, PressBesidePauseTest, ::testing::ValuesIn(PRESSES_BESIDE_PAUSE),
                         [](const auto& info) { return std::string(info.param.name); });

// A press and its release that both reach the window procedure between two ticks (a slow frame
// holds the messages back, then the loop dispatches them together) still count as a press: the
// next tick sees the key down once, the one after sees it up.
struct PressBetweenTicksCase {
  const char* name;
  uint8_t key;
};

const PressBetweenTicksCase PRESSES_BETWEEN_TICKS[] = {
    {"UpStartsTheSkier", VK_UP},
    {"EscapeEndsTheRun", VK_ESCAPE},
    {"ASwitchesTheSkierModel", VK_A},
};

void PrintTo(const PressBetweenTicksCase& c, std::ostream* out) { *out << c.name; }

class PressBetweenTicksTest : public WindowProcTest,
                              public ::testing::WithParamInterface<PressBetweenTicksCase> {};

TEST_P(PressBetweenTicksTest, IsSeenByTheNextTickOnly) {
  const uint8_t key = GetParam().key;
  resetRunState();
  quitRequested = 0;
  const int16_t modelBefore = articulatedSkier;
  EXPECT_EQ(send(WM_KEYDOWN, key, 1), 0);
  EXPECT_EQ(send(WM_KEYUP, key, 1 | KEY_WAS_DOWN | KEY_RELEASED), 0);
  EXPECT_EQ(keys[key], 0) << "the key table itself follows the key";
  simulationTick();
  switch (key) {
    case VK_UP:
      EXPECT_EQ(skiing, 1);
      EXPECT_EQ(upLatch, 2);  // taken in this tick
      break;
    case VK_ESCAPE: EXPECT_EQ(quitRequested.load(), 1); break;
    default: EXPECT_NE(articulatedSkier, modelBefore); break;
  }
  simulationTick();
  EXPECT_EQ(upLatch, 0) << "the press lasted longer than one tick";
  EXPECT_EQ(articulatedLatch, 0) << "the press lasted longer than one tick";
  quitRequested = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, PressBetweenTicksTest, ::testing::ValuesIn(PRESSES_BETWEEN_TICKS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowProcTest, AKeyCodeBeyondTheTableIsIgnored) {
  EXPECT_EQ(send(WM_KEYDOWN, 256), 0);
  EXPECT_EQ(send(WM_KEYDOWN, 0x10000), 0);
  for (const auto& key : keys) EXPECT_EQ(key, 0);
}

TEST_F(WindowProcTest, SystemKeysNeverReachTheKeyTable) {
  send(WM_SYSKEYDOWN, VK_A, 1 | KEY_ALT_DOWN);
  send(WM_SYSKEYDOWN, VK_F10, 1);
  send(WM_SYSKEYDOWN, VK_MENU, 1 | KEY_ALT_DOWN);
  for (const auto& key : keys) EXPECT_EQ(key, 0);
  EXPECT_TRUE(drainQueue().empty());
}

TEST_F(WindowProcTest, CloseAsksTheLoopToQuitAndKeepsTheWindow) {
  EXPECT_EQ(send(WM_CLOSE, 0), 0);
  const auto taken = drainQueue();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].number, WM_QUIT);
  EXPECT_EQ(taken[0].wParam, 0u);
  EXPECT_TRUE(headless::windowSystemState().windowExists);
}

TEST_F(WindowProcTest, AltF4ClosesThroughTheDefaultHandling) {
  EXPECT_EQ(send(WM_SYSKEYDOWN, VK_F4, 1 | KEY_ALT_DOWN), 0);
  const auto taken = drainQueue();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].number, WM_QUIT);
  EXPECT_EQ(keys[VK_F4], 0);
}

TEST_F(WindowProcTest, F4WithoutAltDoesNotClose) {
  EXPECT_EQ(send(WM_KEYDOWN, VK_F4, 1), 0);
  EXPECT_TRUE(drainQueue().empty());
  EXPECT_EQ(keys[VK_F4], 1);
}

TEST_F(WindowProcTest, ScreenSaverAndMonitorPowerRequestsAreSwallowed) {
  EXPECT_EQ(send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
  EXPECT_EQ(send(WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
  EXPECT_TRUE(drainQueue().empty());
  EXPECT_TRUE(headless::windowSystemState().windowShown);
  // Another system command still gets the default handling: SC_CLOSE closes.
  EXPECT_EQ(send(WM_SYSCOMMAND, SC_CLOSE), 0);
  const auto taken = drainQueue();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].number, WM_QUIT);
}

TEST_F(WindowProcTest, DesktopInputReachesTheKeyTableThroughTheQueue) {
  headless::queueDesktopMessage({nullptr, WM_KEYDOWN, VK_LEFT, 1});
  headless::queueDesktopMessage({nullptr, WM_SYSKEYDOWN, VK_F4, 1 | KEY_ALT_DOWN});
  Message message;
  ASSERT_TRUE(peekMessage(message));
  EXPECT_EQ(message.window, windowHandle);
  dispatchMessage(message);
  EXPECT_EQ(keys[VK_LEFT], 1);
  ASSERT_TRUE(peekMessage(message));
  dispatchMessage(message);
  // The close came from Alt+F4; the quit it posted is the last thing in the queue.
  ASSERT_TRUE(peekMessage(message));
  EXPECT_EQ(message.number, WM_QUIT);
  EXPECT_FALSE(peekMessage(message));
}

// WM_SIZE and resizeViewport, with a real (software) OpenGL context to read the result from.
struct SizeCase {
  const char* name;
  int width;
  int height;
  int viewportHeight;
  double aspect;
};

constexpr double PI = 3.14159265358979323846;  // M_PI is a POSIX extension, not standard C++

const SizeCase SIZE_CASES[] = {
    {"FullScreen", 1024, 768, 768, 1024.0 / 768.0},
    {"Minimised", 0, 0, 1, 0.0},
    {"HeightZero", 800, 0, 1, 800.0},
    {"WidthZero", 0, 600, 600, 0.0},
};

class SizeTest : public WindowProcTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, SetsTheViewportAndA45DegreePerspective) {
  const SizeCase& c = GetParam();
  headless::OffscreenGl gl(64, 64);
  ASSERT_TRUE(gl.ok());
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(1.0f, 2.0f, 3.0f);

  EXPECT_EQ(send(WM_SIZE, 0, makeSizeParam(c.width, c.height)), 0);

  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], c.width);
  EXPECT_EQ(viewport[3], c.viewportHeight);

  GLdouble projection[16] = {};
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  if (c.aspect == 0.0) {
    // An aspect ratio of 0 reaches gluPerspective unchanged, which then leaves the projection
    // as it found it: identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i], (i % 5 == 0) ? 1.0 : 0.0);
  } else {
    const double f = 1.0 / std::tan(45.0 / 2.0 * PI / 180.0);
    const double nearPlane = 1.0, farPlane = 1200.0;
    EXPECT_NEAR(projection[5], f, 1e-6);
    EXPECT_NEAR(projection[0], f / c.aspect, 1e-6);
    EXPECT_NEAR(projection[10], (farPlane + nearPlane) / (nearPlane - farPlane), 1e-6);
    EXPECT_NEAR(projection[14], 2.0 * farPlane * nearPlane / (nearPlane - farPlane), 1e-6);
  }

  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  GLdouble modelview[16] = {};
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, SizeTest, ::testing::ValuesIn(SIZE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
