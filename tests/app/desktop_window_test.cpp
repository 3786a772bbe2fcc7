// The game in a desktop window (--window): the display mode and the cursor are left alone, the
// settings file gives only the colour depth, and the configuration program never runs.
#include <GL/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "app/desktop_window.h"
#include "app/display_settings.h"
#include "platform/headless/offscreen_gl.h"
#include "tests/app/window_fixture.h"
#include "tests/support/files.h"

namespace {

using platform::headless::Step;
using platform::headless::windowCallLog;
using platform::headless::windowSystemState;

class DesktopWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(folder_.enter());
    // A configuration program that only leaves a mark, to see whether it was run.
    std::ofstream(folder_ / "config.exe") << "#!/bin/sh\ntouch config_ran\n";
    // Executable, so a launch would really run it and leave the mark; an unrunnable script would
    // prove nothing by its silence.
    chmod((folder_ / "config.exe").c_str(), 0755);
  }

  // Writes a whole settings file through encodeSettings; only the colour depth varies, and the
  // resolution stored differs from any size the tests ask for.
  void writeSettings(int32_t depthIndex) {
    DisplaySettings settings;
    settings.resolutionIndex = 0;  // 640 x 480, which a window ignores
    settings.colourDepthIndex = depthIndex;
    settings.refreshIndex = 0;
    uint8_t bytes[SETTINGS_FILE_SIZE];
    encodeSettings(settings, bytes);
    std::ofstream(folder_ / SETTINGS_FILE_NAME, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }

  // A prefix test on each logged line, so a call matches whatever arguments follow its name.
  static bool called(const std::string& call) {
    const auto& log = windowCallLog();
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& line) { return line.rfind(call, 0) == 0; });
  }

  testsupport::ScratchFolder folder_{"desktop_window"};
};

TEST_F(DesktopWindowTest, OpensAResizableWindowOfTheGivenSizeAndLeavesTheModeAlone) {
  ASSERT_TRUE(openDesktopWindow("Tarnavel 3D", platform::currentInstance(), 800, 600));
  const auto state = windowSystemState();
  EXPECT_TRUE(state.windowExists);
  EXPECT_TRUE(state.windowResizable);
  EXPECT_EQ(state.windowWidth, 800);
  EXPECT_EQ(state.windowHeight, 600);
  EXPECT_FALSE(state.displayModeChanged);
  EXPECT_FALSE(state.cursorHidden);
  EXPECT_TRUE(state.contextCurrent);
  // With no settings file the window asks for the default 32 colour bits.
  EXPECT_EQ(state.pixelFormatRequest.colourBits, 32);
  EXPECT_EQ(standInSceneCalls, 1);
  EXPECT_FALSE(called("changeDisplayMode"));
  EXPECT_FALSE(called("hideCursor"));
  // No settings file, and still no configuration program.
  EXPECT_FALSE(std::ifstream(folder_ / "config_ran").good());

  destroyRenderWindow();
  EXPECT_FALSE(called("restoreDisplayMode"));
  EXPECT_FALSE(called("showCursor"));
  EXPECT_FALSE(windowSystemState().windowExists);
  EXPECT_TRUE(messageTexts().empty());
}

TEST_F(DesktopWindowTest, TakesOnlyTheColourDepthFromTheSettingsFile) {
  writeSettings(0);  // 16 bits
  ASSERT_TRUE(openDesktopWindow("Tarnavel 3D", platform::currentInstance(), 1024, 768));
  const auto state = windowSystemState();
  EXPECT_EQ(state.pixelFormatRequest.colourBits, 16);
  // Depth index 0 gives 16 bits, while the size stays the 1024x768 asked for, not the file's
  // 640x480.
  EXPECT_EQ(state.windowWidth, 1024);
  EXPECT_EQ(state.windowHeight, 768);
  EXPECT_FALSE(state.displayModeChanged);
  destroyRenderWindow();
}

TEST_F(DesktopWindowTest, AWindowThatCannotBeMadeIsReportedAndNothingStaysHeld) {
  // Window creation fails; the class must be unregistered again and a box shown, with the display
  // mode never touched.
  platform::headless::failStep(Step::CreateWindow);
  EXPECT_FALSE(openDesktopWindow("Tarnavel 3D", platform::currentInstance(), 800, 600));
  const auto state = windowSystemState();
  EXPECT_FALSE(state.windowExists);
  EXPECT_FALSE(state.displayModeChanged);
  EXPECT_FALSE(state.cursorHidden);
  EXPECT_FALSE(state.classRegistered);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"SHUTDOWN ERROR: AHH... It blew up creating the window!"});
}

TEST_F(DesktopWindowTest, ResizingTheWindowResizesTheViewport) {
  ASSERT_TRUE(openDesktopWindow("Tarnavel 3D", platform::currentInstance(), 800, 600));
  platform::headless::OffscreenGl gl(64, 64);  // a real context to read the viewport back from
  ASSERT_TRUE(gl.ok());
  // windowProc is called directly with a WM_SIZE whose parameter packs 640 by 480, as the desktop
  // would send on a resize.
  windowProc(windowHandle, platform::WM_SIZE, 0, platform::makeSizeParam(640, 480));
  GLint viewport[4] = {};
  // Elements 2 and 3 are the viewport's width and height; its origin is not checked.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
  destroyRenderWindow();
}

}  // namespace
