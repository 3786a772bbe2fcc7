// The line that says why a display mode was refused, and that a refused mode in the window code
// writes it beside the box.
#include "app/refused_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render_window.h"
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
};

const RefusalCase REFUSALS[] = {
    {{1600, 1200, 32, 75},
     DUMMY_DISPLAY,
     "Tarnavel 3D: the display does not offer 1600x1200 at 75 Hz (32 bits); at 1600x1200 it "
     "offers no mode. Run config to choose another mode."},
    // Each rate once, in order, whatever the depths and the order the display lists them in.
    {{1024, 768, 16, 85},
     DUMMY_DISPLAY,
     "Tarnavel 3D: the display does not offer 1024x768 at 85 Hz (16 bits); at 1024x768 it "
     "offers 60 Hz, 75 Hz. Run config to choose another mode."},
    {{800, 600, 32, 0},
     {{800, 600, 24, 0}},
     "Tarnavel 3D: the display does not offer 800x600 at its own rate (32 bits); at 800x600 it "
     "offers an unreported rate. Run config to choose another mode."},
    {{640, 480, 32, 75},
     {},
     "Tarnavel 3D: the display does not offer 640x480 at 75 Hz (32 bits); at 640x480 it offers "
     "no mode. Run config to choose another mode."},
};

TEST(RefusedMode, TheLineNamesTheModeWhatTheDisplayOffersThereAndConfig) {
  for (const RefusalCase& c : REFUSALS) {
    EXPECT_EQ(describeRefusedMode(c.asked, c.offered), c.line);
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

}  // namespace
