// The line that says why a display mode was refused, the box's explanation of the same, and that
// a refused mode in the window code writes the line beside the box and puts the explanation in it.
#include "app/refused_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render_window.h"
#include "platform/headless/headless.h"
#include "platform/headless/window_headless.h"

namespace {

using platform::DisplayMode;

const std::vector<DisplayMode> DUMMY_DISPLAY = {
    {1920, 1080, 24, 60}, {1280, 1024, 24, 60}, {1024, 768, 24, 75}, {1024, 768, 24, 60},
    {1024, 768, 32, 75},  {800, 600, 24, 75},   {640, 480, 24, 60},
};

struct RefusalCase {
  DisplayMode asked;
  std::vector<DisplayMode> offered;
  const char* line;
  const char* box;  // what the box says below its first line
};

const RefusalCase REFUSALS[] = {
    {{1600, 1200, 32, 75},
     DUMMY_DISPLAY,
     "Tarnavel 3D: the display does not offer 1600x1200 at 75 Hz (32 bits); at 1600x1200 it "
     "offers no mode. Run config to choose another mode.",
     "The display does not offer 1600x1200 at 75 Hz (32 bits).\nAt 1600x1200 it offers no "
     "mode.\nChoose another mode with \"Tarnavel 3D display mode\" (config)."},
    // Each rate once, in order, whatever the depths and the order the display lists them in.
    {{1024, 768, 16, 85},
     DUMMY_DISPLAY,
     "Tarnavel 3D: the display does not offer 1024x768 at 85 Hz (16 bits); at 1024x768 it "
     "offers 60 Hz, 75 Hz. Run config to choose another mode.",
     "The display does not offer 1024x768 at 85 Hz (16 bits).\nAt 1024x768 it offers 60 Hz, "
     "75 Hz.\nChoose another mode with \"Tarnavel 3D display mode\" (config)."},
    {{800, 600, 32, 0},
     {{800, 600, 24, 0}},
     "Tarnavel 3D: the display does not offer 800x600 at its own rate (32 bits); at 800x600 it "
     "offers an unreported rate. Run config to choose another mode.",
     "The display does not offer 800x600 at its own rate (32 bits).\nAt 800x600 it offers an "
     "unreported rate.\nChoose another mode with \"Tarnavel 3D display mode\" (config)."},
    {{640, 480, 32, 75},
     {},
     "Tarnavel 3D: the display does not offer 640x480 at 75 Hz (32 bits); at 640x480 it offers "
     "no mode. Run config to choose another mode.",
     "The display does not offer 640x480 at 75 Hz (32 bits).\nAt 640x480 it offers no "
     "mode.\nChoose another mode with \"Tarnavel 3D display mode\" (config)."},
};

TEST(RefusedMode, TheLineAndTheBoxNameTheModeWhatTheDisplayOffersThereAndConfig) {
  for (const RefusalCase& c : REFUSALS) {
    EXPECT_EQ(describeRefusedMode(c.asked, c.offered), c.line);
    EXPECT_EQ(explainRefusedMode(c.asked, c.offered), c.box);
  }
}

TEST(RefusedMode, TheWindowCodeWritesItToStandardErrorWhenTheModeIsRefused) {
  platform::headless::resetWindowSystem();
  platform::headless::setOfferedDisplayModes(DUMMY_DISPLAY);
  testing::internal::CaptureStderr();
  const bool created = createRenderWindow("Tarnavel 3D", platform::currentInstance(), 1600, 1200,
                                          32, 75, 1);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(created);
  EXPECT_EQ(errors, describeRefusedMode({1600, 1200, 32, 75}, DUMMY_DISPLAY) + "\n");
  EXPECT_FALSE(platform::headless::windowSystemState().displayModeChanged);
  platform::unregisterWindowClass(WINDOW_CLASS_NAME, platform::currentInstance());
  platform::headless::resetWindowSystem();
}

// The player who double-clicked the game reads the box, not standard error: its text says the
// same, below the first line every failed window shows. A window that fails for another reason
// (no context) keeps the first line alone, and says no stale refusal.
TEST(RefusedMode, TheBoxOfAFailedWindowSaysWhatWasRefused) {
  platform::headless::resetWindowSystem();
  platform::headless::setOfferedDisplayModes(DUMMY_DISPLAY);
  platform::headless::clearRecordedMessages();
  platform::headless::setMessagesQuiet(true);
  testing::internal::CaptureStderr();
  const bool created = createRenderWindow("Tarnavel 3D", platform::currentInstance(), 1024, 768, 16,
                                          85, 1);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(created);
  EXPECT_EQ(windowFailureText(), "AHH... It blew up creating the window!\n\n" +
                                     explainRefusedMode({1024, 768, 16, 85}, DUMMY_DISPLAY));
  platform::unregisterWindowClass(WINDOW_CLASS_NAME, platform::currentInstance());

  platform::headless::resetWindowSystem();
  platform::headless::failStep(platform::headless::Step::CreateContext);
  EXPECT_FALSE(createRenderWindow("Tarnavel 3D", platform::currentInstance(), 640, 480, 32, 0, 0));
  EXPECT_EQ(windowFailureText(), "AHH... It blew up creating the window!");
  platform::headless::setMessagesQuiet(false);
  platform::headless::clearRecordedMessages();
  platform::headless::resetWindowSystem();
}

}  // namespace
