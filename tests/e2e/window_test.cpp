// The window, the display mode and the configuration program on a real X server: each test
// suite starts its own Xvfb at 1024x768x24 and drives the programs with xdotool.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/display_modes.h"
#include "tests/support/files.h"
#include "tests/support/game_run.h"
#include "tests/support/polling.h"
#include "tests/support/programs.h"
#include "tests/support/settings_file.h"
#include "tests/support/x_server.h"

namespace {

using testsupport::eventually;
using testsupport::readWhole;
using testsupport::shell;
using testsupport::StartedProgram;
using testsupport::windowWithName;
using testsupport::XServer;

XServer xServer;

class WindowEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(xServer.start()) << "Xvfb did not start"; }
  static void TearDownTestSuite() { xServer.stop(); }

  void SetUp() override { ASSERT_TRUE(dir_.made()); }
  void TearDown() override {
    for (pid_t pid : running_) testsupport::killProgram(pid);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Starts a program in the test's folder, output to <name>.out / <name>.err.
  StartedProgram start(const std::vector<std::string>& arguments, const std::string& name) {
    StartedProgram started = testsupport::startProgram(arguments, dir_.path().string(), name);
    if (started.pid > 0) running_.push_back(started.pid);
    return started;
  }

  // The exit code, or -1 when it did not end (it is then killed).
  int finish(const StartedProgram& started, int seconds = 60) {
    running_.erase(std::remove(running_.begin(), running_.end(), started.pid), running_.end());
    return testsupport::finishProgram(started.pid, seconds);
  }

  int run(const std::vector<std::string>& arguments, const std::string& name) {
    return finish(start(arguments, name));
  }

  void writeSettings(int32_t resolution, int32_t depth, int32_t refresh) {
    const std::vector<uint8_t> bytes = testsupport::settingsFileBytes(
        testsupport::settingsOf(resolution, depth, refresh));
    std::ofstream(path("QVX.cfg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // Reads the settings file the configuration program wrote and expects the mode it chooses
  // (the game's tables: modeFromSettings) to be `width` x `height`, `colourBits` bits at
  // `refreshRate` Hz (0: the display's own rate). A fatal failure when the file is not the 13
  // bytes of a settings file.
  void expectSettingsMode(int width, int height, int colourBits, int refreshRate) {
    const std::string bytes = readWhole(path("QVX.cfg"));
    ASSERT_EQ(bytes.size(), SETTINGS_FILE_SIZE) << "QVX.cfg is not 13 bytes";
    const ChosenMode mode = modeFromSettings(
        decodeSettings(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(mode.width, width);
    EXPECT_EQ(mode.height, height);
    EXPECT_EQ(mode.colourBits, colourBits);
    EXPECT_EQ(mode.refreshRate, refreshRate);
  }

  testsupport::ScratchFolder dir_{"e2e_window"};
  std::vector<pid_t> running_;
};

// --- The configuration program without a dialog ------------------------------------------

struct WriteCase {
  std::vector<std::string> arguments;
  int width, height, colourBits, refreshRate;
};

const WriteCase WRITE_CASES[] = {
    {{"--resolution", "1024x768", "--depth", "32", "--refresh", "75"}, 1024, 768, 32, 75},
    {{"--resolution", "640x480", "--depth", "16", "--refresh", "default"}, 640, 480, 16, 0},
    {{"--resolution=1600x1200", "--depth=32", "--refresh=120"}, 1600, 1200, 32, 120},
    {{"--depth", "16"}, 1024, 768, 16, 75},  // the rest: the game's defaults
};

TEST_F(WindowEndToEnd, TheConfigurationProgramWritesWhatTheGameReadsBack) {
  for (const WriteCase& c : WRITE_CASES) {
    std::vector<std::string> arguments{CONFIG_PROGRAM_PATH};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::remove(path("QVX.cfg").c_str());
    ASSERT_EQ(run(arguments, "config"), 0) << readWhole(path("config.err"));
    ASSERT_NO_FATAL_FAILURE(expectSettingsMode(c.width, c.height, c.colourBits, c.refreshRate));
  }
}

TEST_F(WindowEndToEnd, TheConfigurationProgramKeepsWhatItIsNotToldToChange) {
  ASSERT_EQ(
      run({CONFIG_PROGRAM_PATH, "--resolution", "800x600", "--depth", "16", "--refresh", "60"},
          "first"),
      0);
  ASSERT_EQ(run({CONFIG_PROGRAM_PATH, "--refresh", "default"}, "second"), 0);
  expectSettingsMode(800, 600, 16, 0);
}

TEST_F(WindowEndToEnd, BadArgumentsAreExplainedAndLeaveTheFileAlone) {
  const std::vector<std::vector<std::string>> BAD = {
      {"--resolution", "1920x1080"},
      {"--resolution"},
      {"--depth", "24"},
      {"--refresh", "59"},
      {"--refresh", "fast"},
      {"--fullscreen"},
      {"--resolution", "1024x768", "extra"},
  };
  writeSettings(0, 0, 0);
  const std::string before = readWhole(path("QVX.cfg"));
  for (const auto& bad : BAD) {
    std::vector<std::string> arguments{CONFIG_PROGRAM_PATH};
    arguments.insert(arguments.end(), bad.begin(), bad.end());
    EXPECT_EQ(run(arguments, "bad"), 2) << bad[0];
    EXPECT_NE(readWhole(path("bad.err")).find("config: "), std::string::npos) << bad[0];
    EXPECT_EQ(readWhole(path("QVX.cfg")), before);
  }
  // No temporary file is left behind either.
  EXPECT_EQ(shell("ls '" + dir_.path().string() + "' | grep -c QVX"), "1\n");
}

TEST_F(WindowEndToEnd, TheListSaysWhichModesThisDisplayOffers) {
  ASSERT_EQ(run({CONFIG_PROGRAM_PATH, "--list"}, "list"), 0);
  const std::string list = readWhole(path("list.out"));
  EXPECT_NE(list.find("  2  1024x768    offered\n"), std::string::npos) << list;
  EXPECT_NE(list.find("  5  1600x1200   not offered\n"), std::string::npos) << list;
  EXPECT_NE(list.find("reporting no refresh rate"), std::string::npos) << list;
}

// --- The game window ------------------------------------------------------------------------

// (Xvfb has one mode, so whether the desktop keeps it is checked under Xorg's dummy driver, in
// modes_test, where a refused mode could change something.)
TEST_F(WindowEndToEnd, AModeTheScreenDoesNotOfferGivesTheShutdownErrorAndLeavesTheDesktop) {
  writeSettings(5, 1, 3);  // 1600 x 1200
  StartedProgram probe = start({WINDOW_PROBE_PATH}, "probe");

  std::string box;
  ASSERT_TRUE(eventually([&] { return !(box = windowWithName("SHUTDOWN ERROR")).empty(); }))
      << readWhole(probe.err);
  EXPECT_NE(readWhole(probe.err).find("SHUTDOWN ERROR: AHH... It blew up creating the window!"),
            std::string::npos);
  // The server forgets a finished client's windows a moment after the client has gone.
  EXPECT_TRUE(eventually([&] { return windowWithName("Tarnavel 3D").empty(); }, 10));

  testsupport::closeMessageBox(box);
  EXPECT_EQ(finish(probe), 3);
  EXPECT_NE(readWhole(probe.out).find("no window"), std::string::npos);
}

TEST_F(WindowEndToEnd, TheWindowOpensFullScreenDrawsAndTurnsKeysIntoTheKeyTable) {
  writeSettings(2, 1, 7);  // 1024 x 768, 32 bits, the display's own rate
  StartedProgram probe = start({WINDOW_PROBE_PATH}, "probe");
  ASSERT_TRUE(eventually([&] { return readWhole(probe.out).find("ready") != std::string::npos; }))
      << readWhole(probe.err);
  EXPECT_NE(readWhole(probe.out).find("viewport 1024 768"), std::string::npos);

  const std::string window = windowWithName("Tarnavel 3D");
  ASSERT_FALSE(window.empty());
  const std::string geometry = shell("xwininfo -id " + window);
  EXPECT_NE(geometry.find("Absolute upper-left X:  0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Absolute upper-left Y:  0"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Width: 1024"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Height: 768"), std::string::npos) << geometry;

  // A screenshot shows the stand-in scene: sky blue around a white triangle, not a blank screen.
  const std::string shot = path("shot.png");
  std::string corner, centre;
  ASSERT_TRUE(eventually([&] {
    shell("import -window root '" + shot + "'");
    corner = shell("convert '" + shot + "' -format '%[pixel:p{5,5}]' info:");
    centre = shell("convert '" + shot + "' -format '%[pixel:p{512,400}]' info:");
    return corner.find("(51,115,204)") != std::string::npos ||
           corner.find("(51,115,20") != std::string::npos;
  })) << corner;
  EXPECT_TRUE(centre.find("white") != std::string::npos ||
              centre.find("(255,255,255)") != std::string::npos)
      << centre;

  // Keys reach the key table by their virtual-key codes; keys with Alt never do. The window
  // takes the keyboard focus itself; once the server gives it the focus, every key is seen
  // (also before SDL acts on that focus), so each key is pressed once.
  ASSERT_TRUE(testsupport::waitForFocus(window)) << "the window never got the keyboard focus";
  shell("xdotool key Right");
  ASSERT_TRUE(eventually([&] {
    return readWhole(probe.out).find("key 39 up") != std::string::npos;
  })) << "the press of Right was lost";
  shell("xdotool key Left KP_Add KP_Subtract shift+a Escape alt+b");
  ASSERT_TRUE(
      eventually([&] { return readWhole(probe.out).find("key 27 up") != std::string::npos; }));
  const std::string out = readWhole(probe.out);
  for (const char* line : {"key 37 down", "key 37 up", "key 107 down", "key 107 up", "key 109 down",
                           "key 16 down", "key 65 down", "key 65 up", "key 27 down"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
  EXPECT_EQ(out.find("key 66"), std::string::npos) << out;
  EXPECT_EQ(out.find("key 18"), std::string::npos) << out;

  // Alt+F4 closes the window through the close message; the desktop is as it was.
  shell("xdotool key alt+F4");
  EXPECT_EQ(finish(probe), 0) << readWhole(probe.err);
  EXPECT_NE(readWhole(probe.out).find("closed"), std::string::npos);
  // The server forgets a finished client's windows a moment after the client has gone.
  EXPECT_TRUE(eventually([&] { return windowWithName("Tarnavel 3D").empty(); }, 10));
}

// The probe meets signals with the game's own handlers: SIGTERM ends its loop, the window is torn
// down, and the process ends by SIGTERM (143).
TEST_F(WindowEndToEnd, SigtermEndsTheLoopAndTheWindowIsTornDownCleanly) {
  writeSettings(2, 0, 3);
  StartedProgram probe = start({WINDOW_PROBE_PATH}, "probe");
  ASSERT_TRUE(eventually([&] { return readWhole(probe.out).find("ready") != std::string::npos; }))
      << readWhole(probe.err);
  kill(probe.pid, SIGTERM);
  EXPECT_EQ(finish(probe), 128 + SIGTERM);
  EXPECT_NE(readWhole(probe.out).find("closed"), std::string::npos);
  EXPECT_EQ(readWhole(probe.err).find("SHUTDOWN ERROR"), std::string::npos) << readWhole(probe.err);
}

TEST_F(WindowEndToEnd, WithoutAFileTheGameRunsTheConfigurationDialogAndUsesItsChoice) {
  ASSERT_EQ(symlink(CONFIG_PROGRAM_PATH, path("config.exe").c_str()), 0);
  StartedProgram probe = start({WINDOW_PROBE_PATH}, "probe");
  std::string dialog;
  ASSERT_TRUE(eventually([&] { return !(dialog = windowWithName("Display settings")).empty(); }))
      << readWhole(probe.err);
  // Choose 16-bit colour with the keyboard, then OK.
  ASSERT_TRUE(testsupport::giveFocus(dialog)) << "the dialog does not have the keyboard focus";
  testsupport::pressKeys("Tab Left Return");
  ASSERT_TRUE(eventually([&] { return readWhole(probe.out).find("ready") != std::string::npos; }))
      << readWhole(probe.err);
  ASSERT_NO_FATAL_FAILURE(expectSettingsMode(1024, 768, 16, 0));
  EXPECT_NE(readWhole(probe.out).find("viewport 1024 768"), std::string::npos);
  // Focus went to the dialog by hand, and there is no window manager to hand it on: the test
  // gives it to the game window, waits until the server says the window has it, and closes it
  // with one Alt+F4.
  const std::string game = windowWithName("Tarnavel 3D");
  ASSERT_FALSE(game.empty());
  ASSERT_TRUE(testsupport::giveFocus(game)) << "the game window never got the keyboard focus";
  testsupport::pressKeys("alt+F4");
  EXPECT_TRUE(eventually([&] { return windowWithName("Tarnavel 3D").empty(); }, 30))
      << "Alt+F4 was lost";
  EXPECT_EQ(finish(probe), 0) << readWhole(probe.out) << readWhole(probe.err);
}

}  // namespace
