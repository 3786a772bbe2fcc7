// Window creation and teardown against the headless backend: what each failing step leaves
// held, and the message of each failing release.
#include <optional>
#include <string>
#include <vector>

#include "tests/app/window_fixture.h"

namespace {

using platform::headless::Step;
using platform::headless::windowCallLog;
using platform::headless::windowSystemState;

// The backend's call log for a successful default creation, in order. Failure cases take the
// prefix of this list up to the failing index, so the order here also fixes each case's expected
// log: index 1 is the display mode, 3 the window, 4 the surface, 7 the context, 8 making it
// current.
const std::vector<std::string> CREATION_CALLS = {
    "registerWindowClass OpenGL",
    "changeDisplayMode 1024x768x32@75",
    "hideCursor",
    "createWindow",
    "acquireSurface",
    "choosePixelFormat 32/16",
    "setPixelFormat",
    "createGlContext",
    "makeGlContextCurrent",
    "showWindow",
    "bringToFront",
    "setKeyboardFocus",
};

// The width, height, colour bits and rate given here are what appear in "changeDisplayMode
// 1024x768x32@75" and in the 32 of "choosePixelFormat 32/16"; changing them means changing
// CREATION_CALLS too.
bool createDefaultWindow() {
  return createRenderWindow("Tarnavel 3D", platform::currentInstance(), 1024, 768, 32, 75, 1);
}

// Covers both the backend's state and the three handle globals. Class registration is left out
// because the refused-display-mode case keeps it, so callers check it themselves.
void expectNothingHeld() {
  const auto state = windowSystemState();
  EXPECT_FALSE(state.displayModeChanged);
  EXPECT_FALSE(state.cursorHidden);
  EXPECT_FALSE(state.windowExists);
  EXPECT_FALSE(state.surfaceHeld);
  EXPECT_FALSE(state.contextExists);
  EXPECT_FALSE(state.contextCurrent);
  EXPECT_EQ(windowHandle, nullptr);
  EXPECT_EQ(deviceContext, nullptr);
  EXPECT_EQ(renderContext, nullptr);
}

}  // namespace

TEST_F(WindowTest, CreationTakesEveryStepInOrderAndEndsWithTheScene) {
  ASSERT_TRUE(createDefaultWindow());
  // The log must match the whole list exactly, and the scene is initialised once, only after focus
  // is set.
  EXPECT_EQ(windowCallLog(), CREATION_CALLS);
  EXPECT_EQ(standInSceneCalls, 1);

  const auto state = windowSystemState();
  EXPECT_TRUE(state.classRegistered);
  EXPECT_TRUE(state.displayModeChanged);
  EXPECT_EQ(state.displayMode.width, 1024);
  EXPECT_EQ(state.displayMode.height, 768);
  EXPECT_EQ(state.displayMode.colourBits, 32);
  EXPECT_EQ(state.displayMode.refreshRate, 75);
  EXPECT_TRUE(state.cursorHidden);
  EXPECT_EQ(state.windowTitle, "Tarnavel 3D");
  EXPECT_EQ(state.windowWidth, 1024);
  EXPECT_EQ(state.windowHeight, 768);
  EXPECT_TRUE(state.windowShown && state.windowInFront && state.windowFocused);
  EXPECT_TRUE(state.surfaceHeld);
  EXPECT_EQ(state.pixelFormatRequest.colourBits, 32);
  EXPECT_EQ(state.pixelFormatRequest.depthBits, 16);
  EXPECT_TRUE(state.pixelFormatRequest.doubleBuffered);
  EXPECT_TRUE(state.contextCurrent);
  // The instance passed in is stored unchanged in instanceHandle.
  EXPECT_EQ(instanceHandle, platform::currentInstance());
  EXPECT_TRUE(platform::headless::recordedMessages().empty());

  // A clean teardown unregisters the class as well and shows no message box.
  destroyRenderWindow();
  expectNothingHeld();
  EXPECT_FALSE(windowSystemState().classRegistered);
  EXPECT_TRUE(platform::headless::recordedMessages().empty());
}

TEST_F(WindowTest, SixteenBitsAndTheDefaultRateReachTheDisplayAndThePixelFormat) {
  // With a null instance, 16 bits and rate 0, the rate reaches the display-mode call as "@0", not
  // as a substituted default.
  ASSERT_TRUE(createRenderWindow("Tarnavel 3D", nullptr, 640, 480, 16, 0, 1));
  const auto state = windowSystemState();
  EXPECT_EQ(windowCallLog()[1], "changeDisplayMode 640x480x16@0");
  EXPECT_EQ(state.displayMode.refreshRate, 0);
  EXPECT_EQ(state.pixelFormatRequest.colourBits, 16);
  destroyRenderWindow();
}

// One creation failure: the backend step made to fail, or none when the scene is made to fail
// instead. releases is the teardown the log must show after the failure.
struct CreationFailure {
  const char* name;
  std::optional<Step> step;        // none: initScene fails
  size_t failingCall;              // index into CREATION_CALLS of the call that fails
  std::vector<std::string> releases;
};

// Each release list restores the display mode and cursor first, then frees handles in reverse
// order of acquisition, and unregisters the class last.
const std::vector<std::string> RELEASE_WINDOW = {"restoreDisplayMode", "showCursor",
                                                 "destroyWindow", "unregisterWindowClass OpenGL"};
const std::vector<std::string> RELEASE_SURFACE = {"restoreDisplayMode", "showCursor",
                                                  "releaseSurface", "destroyWindow",
                                                  "unregisterWindowClass OpenGL"};
// Adds unbinding and deleting the GL context ahead of releasing the surface, for failures after
// the context exists.
const std::vector<std::string> RELEASE_ALL = {
    "restoreDisplayMode", "showCursor",    "makeGlContextCurrent none",   "deleteGlContext",
    "releaseSurface",     "destroyWindow", "unregisterWindowClass OpenGL"};

// Each case releases what steps before it took. CreateContext fails at index 7 with only the
// surface held, so it gets RELEASE_SURFACE. MakeCurrent fails at 8 with a context, so it gets
// RELEASE_ALL. InitScene uses size() (12), so its log is the full creation list, then RELEASE_ALL,
// with no " failed" entry.
const CreationFailure CREATION_FAILURES[] = {
    {"RegisterClass", Step::RegisterClass, 0, {}},
    {"ChangeDisplayMode", Step::ChangeDisplayMode, 1, {}},
    {"CreateWindow",
     Step::CreateWindow,
     3,
     {"restoreDisplayMode", "showCursor", "unregisterWindowClass OpenGL"}},
    {"AcquireSurface", Step::AcquireSurface, 4, RELEASE_WINDOW},
    {"ChoosePixelFormat", Step::ChoosePixelFormat, 5, RELEASE_SURFACE},
    {"SetPixelFormat", Step::SetPixelFormat, 6, RELEASE_SURFACE},
    {"CreateContext", Step::CreateContext, 7, RELEASE_SURFACE},
    {"MakeCurrent", Step::MakeCurrent, 8, RELEASE_ALL},
    {"InitScene", std::nullopt, CREATION_CALLS.size(), RELEASE_ALL},
};

class CreationFailureTest : public WindowTest,
                            public ::testing::WithParamInterface<CreationFailure> {};

TEST_P(CreationFailureTest, ReleasesExactlyWhatTheEarlierStepsTook) {
  const CreationFailure& failure = GetParam();
  // Either a backend step fails, or every step succeeds and the scene returns 0.
  if (failure.step) {
    platform::headless::failStep(*failure.step);
  } else {
    standInSceneResult = 0;
  }

  EXPECT_FALSE(createDefaultWindow());

  // For SetPixelFormat, index 6, this gives the first six creation calls, then "setPixelFormat
  // failed", then RELEASE_SURFACE.
  std::vector<std::string> expected(CREATION_CALLS.begin(),
                                    CREATION_CALLS.begin() + long(failure.failingCall));
  // Only backend failures are logged with " failed"; the scene's failure leaves no log entry.
  if (failure.step) expected.push_back(CREATION_CALLS[failure.failingCall] + " failed");
  expected.insert(expected.end(), failure.releases.begin(), failure.releases.end());
  EXPECT_EQ(windowCallLog(), expected);

  expectNothingHeld();
  // Only a refused display mode leaves the class registered (and the cursor visible).
  EXPECT_EQ(windowSystemState().classRegistered, failure.step == Step::ChangeDisplayMode);
  // The scene runs only when every backend step succeeded.
  EXPECT_EQ(standInSceneCalls, failure.step ? 0 : 1);
  // Creation reports failure by its result only.
  EXPECT_TRUE(platform::headless::recordedMessages().empty());
}

// One test per case, named by its name field.
INSTANTIATE_TEST_SUITE_P(EachStep, CreationFailureTest, ::testing::ValuesIn(CREATION_FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AModeTheDisplayDoesNotOfferIsRefusedWithNothingChanged) {
  // Only 1024x768 at 24 bits is offered, so asking for 1600x1200x32 fails at the display-mode step
  // and releases nothing.
  platform::headless::setOfferedDisplayModes({{1024, 768, 24, 0}});
  EXPECT_FALSE(createRenderWindow("Tarnavel 3D", nullptr, 1600, 1200, 32, 75, 1));
  expectNothingHeld();
  EXPECT_EQ(windowCallLog().back(), "changeDisplayMode 1600x1200x32@75 failed");
}

// All steps fail during one teardown; messages holds the texts expected, in order, without their
// title.
struct TeardownFailure {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> messages;
};

const TeardownFailure TEARDOWN_FAILURES[] = {
    {"ReleaseCurrent", {Step::ReleaseCurrent}, {"Release Of DC And RC Failed."}},
    {"DeleteContext", {Step::DeleteContext}, {"Release Rendering Context Failed."}},
    {"ReleaseSurface", {Step::ReleaseSurface}, {"Release Device Context Failed."}},
    // A window that will not go keeps its class registered as well.
    {"DestroyWindow",
     {Step::DestroyWindow},
     {"Could Not Release hWnd.", "Could Not Unregister Class."}},
    {"UnregisterClass", {Step::UnregisterClass}, {"Could Not Unregister Class."}},
    {"Everything",
     {Step::ReleaseCurrent, Step::DeleteContext, Step::ReleaseSurface, Step::DestroyWindow,
      Step::UnregisterClass},
     {"Release Of DC And RC Failed.", "Release Rendering Context Failed.",
      "Release Device Context Failed.", "Could Not Release hWnd.", "Could Not Unregister Class."}},
};

class TeardownFailureTest : public WindowTest,
                            public ::testing::WithParamInterface<TeardownFailure> {};

// Teardown must report each failure separately and keep going through the remaining release steps.
TEST_P(TeardownFailureTest, EachFailureHasItsOwnMessageAndTheNextStepStillRuns) {
  const TeardownFailure& failure = GetParam();
  ASSERT_TRUE(createDefaultWindow());
  // Cleared so that only teardown's boxes are compared.
  platform::headless::clearRecordedMessages();
  for (Step step : failure.steps) platform::headless::failStep(step);
  // Marks where teardown's calls start in the log.
  const size_t before = windowCallLog().size();

  destroyRenderWindow();

  std::vector<std::string> expectedMessages;
  // messageTexts joins title and text with ": ", so each expected entry is "SHUTDOWN ERROR: "
  // followed by the text.
  for (const auto& text : failure.messages) expectedMessages.push_back("SHUTDOWN ERROR: " + text);
  EXPECT_EQ(messageTexts(), expectedMessages);
  for (const auto& message : platform::headless::recordedMessages()) {
    EXPECT_EQ(message.icon, platform::MessageIcon::Information);
  }

  // Every release step was tried, in order, whatever failed before it.
  const std::vector<std::string> tried(windowCallLog().begin() + long(before),
                                       windowCallLog().end());
  // The count matches RELEASE_ALL even when steps fail, so no step is skipped.
  ASSERT_EQ(tried.size(), RELEASE_ALL.size());
  for (size_t i = 0; i < tried.size(); ++i) {
    // A prefix match, because a failed call is logged with " failed" appended.
    EXPECT_EQ(tried[i].rfind(RELEASE_ALL[i], 0), 0u) << tried[i];
  }
  // The display mode and the cursor come back first, whatever else fails.
  EXPECT_FALSE(windowSystemState().displayModeChanged);
  EXPECT_FALSE(windowSystemState().cursorHidden);
  // renderContext is cleared even when deleting it failed.
  EXPECT_EQ(renderContext, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachStep, TeardownFailureTest, ::testing::ValuesIn(TEARDOWN_FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

// Failing to unbind the context still leaves it deleted, with exactly one message.
TEST_F(WindowTest, AContextThatWillNotLetGoIsDeletedAllTheSame) {
  ASSERT_TRUE(createDefaultWindow());
  platform::headless::failStep(Step::ReleaseCurrent);
  destroyRenderWindow();
  EXPECT_FALSE(windowSystemState().contextExists);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"SHUTDOWN ERROR: Release Of DC And RC Failed."});
}
