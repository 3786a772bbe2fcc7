// The settings file: its tables, short and long files, and the configuration program launched
// when the file is missing (stand-in programs written by the tests).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/display_settings.h"
#include "tests/app/window_fixture.h"
#include "tests/support/files.h"
#include "tests/support/settings_file.h"

namespace {

using platform::headless::windowSystemState;

// One row: the three stored indices and the mode expected from them.
struct TableCase {
  int32_t resolutionIndex, colourDepthIndex, refreshIndex;
  int width, height, colourBits, refreshRate;
};

// Each index in and out of range on its own; the other two stay as given.
const TableCase TABLE_CASES[] = {
    {0, 0, 0, 640, 480, 16, 60},   {1, 1, 1, 800, 600, 32, 70},
    {2, 1, 2, 1024, 768, 32, 72},  {3, 0, 3, 1152, 864, 16, 75},
    {4, 1, 4, 1280, 1024, 32, 85}, {5, 1, 5, 1600, 1200, 32, 100},
    {0, 0, 6, 640, 480, 16, 120},  {0, 0, 7, 640, 480, 16, 0},
    {9, 0, 0, 1024, 768, 16, 60},  {-1, 0, 0, 1024, 768, 16, 60},
    {6, 0, 0, 1024, 768, 16, 60},  {0, 2, 0, 640, 480, 32, 60},
    {0, -1, 0, 640, 480, 32, 60},  {0, 0, -1, 640, 480, 16, 75},
    {0, 0, 8, 640, 480, 16, 75},   {INT32_MIN, INT32_MAX, 0x7FFF, 1024, 768, 32, 75},
};

class SettingsTableTest : public ::testing::TestWithParam<TableCase> {};

// From the rows: resolution 0 to 5 gives 640x480, 800x600, 1024x768, 1152x864, 1280x1024 and
// 1600x1200; depth 0 gives 16 bits and 1 gives 32; refresh 0 to 7 gives 60, 70, 72, 75, 85, 100,
// 120 and 0, the display's own rate. An index outside its table falls back to 1024x768, 32 bits or
// 75 Hz, negative and extreme values included, without changing the other two.
TEST_P(SettingsTableTest, MapsEachIndexThroughItsOwnTable) {
  const TableCase& c = GetParam();
  DisplaySettings settings;
  settings.resolutionIndex = c.resolutionIndex;
  settings.colourDepthIndex = c.colourDepthIndex;
  settings.refreshIndex = c.refreshIndex;
  const ChosenMode mode = modeFromSettings(settings);
  EXPECT_EQ(mode.width, c.width);
  EXPECT_EQ(mode.height, c.height);
  EXPECT_EQ(mode.colourBits, c.colourBits);
  EXPECT_EQ(mode.refreshRate, c.refreshRate);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsTableTest, ::testing::ValuesIn(TABLE_CASES));

// Value-initialised settings give the same values as out-of-range indices.
TEST(SettingsTableTest, NoSettingsAtAllGiveTheDefaults) {
  const ChosenMode mode = modeFromSettings(DisplaySettings{});
  EXPECT_EQ(mode.width, 1024);
  EXPECT_EQ(mode.height, 768);
  EXPECT_EQ(mode.colourBits, 32);
  EXPECT_EQ(mode.refreshRate, 75);
}

// The option byte, then each int32 low byte first: 0x04030201 becomes 01 02 03 04, -2 becomes FE
// FF FF FF and 7 becomes 07 00 00 00, thirteen bytes with no padding.
TEST(SettingsFormatTest, EncodesLittleEndianWithNoGaps) {
  DisplaySettings settings;
  settings.optionByte = 0xAB;
  settings.resolutionIndex = 0x04030201;
  settings.colourDepthIndex = -2;
  settings.refreshIndex = 7;
  uint8_t bytes[SETTINGS_FILE_SIZE];
  encodeSettings(settings, bytes);
  const uint8_t expected[SETTINGS_FILE_SIZE] = {0xAB, 1,    2, 3, 4, 0xFE, 0xFF,
                                                0xFF, 0xFF, 7, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 13), std::vector<uint8_t>(expected, expected + 13));
  // Decoding the bytes just written gives every field back, the negative one included.
  const DisplaySettings back = decodeSettings(bytes, sizeof bytes);
  EXPECT_EQ(back.optionByte, 0xAB);
  EXPECT_EQ(back.resolutionIndex, 0x04030201);
  EXPECT_EQ(back.colourDepthIndex, -2);
  EXPECT_EQ(back.refreshIndex, 7);
}

// A fresh working directory per test, with stand-in configuration programs written on demand.
class SettingsFileTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The working folder is the scratch folder, so the relative names used below, QVX.cfg,
    // config.exe and ran, all land there.
    ASSERT_TRUE(directory_.enter());
  }
  void TearDown() override {
    // A window left open by a successful read is closed before the base fixture tears down, so no
    // test starts with one.
    destroyRenderWindow();
    WindowTest::TearDown();
  }

  static void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // The option comes first here but last in settingsOf, whose order is resolution, depth, refresh,
  // option.
  static std::vector<uint8_t> settingsBytes(uint8_t option, int32_t resolution, int32_t depth,
                                            int32_t refresh) {
    return testsupport::settingsFileBytes(
        testsupport::settingsOf(resolution, depth, refresh, option));
  }

  // A stand-in configuration program: a shell script that runs `body`.
  static void writeProgram(const std::string& name, const std::string& body) {
    std::ofstream(name) << "#!/bin/sh\n" << body << "\n";
    chmod(name.c_str(), 0755);
  }

  // F_OK asks only whether the name exists, not whether it can be read.
  static bool exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

  static void expectMode(int width, int height, int colourBits, int refreshRate) {
    const auto state = windowSystemState();
    EXPECT_TRUE(state.windowExists);
    EXPECT_EQ(state.displayMode.width, width);
    EXPECT_EQ(state.displayMode.height, height);
    EXPECT_EQ(state.displayMode.colourBits, colourBits);
    EXPECT_EQ(state.displayMode.refreshRate, refreshRate);
    // The title passed to readDisplaySettings must reach the window.
    EXPECT_EQ(state.windowTitle, "Tarnavel 3D");
  }

  testsupport::ScratchFolder directory_{"settings"};
};

// Writes 640x480, 16 bits, the display's default rate, with printf's octal escapes.
const char* WRITES_SETTINGS =
    "touch ran; printf '\\001\\000\\000\\000\\000\\000\\000\\000\\000\\007\\000\\000\\000' > QVX.cfg";

TEST_F(SettingsFileTest, APresentFileChoosesTheModeAndTheProgramIsNotLaunched) {
  writeFile("QVX.cfg", settingsBytes(1, 4, 0, 4));
  writeProgram("config.exe", "touch ran");
  EXPECT_TRUE(readDisplaySettings("Tarnavel 3D", platform::currentInstance()));
  expectMode(1280, 1024, 16, 85);
  EXPECT_FALSE(exists("ran"));
  EXPECT_TRUE(platform::headless::recordedMessages().empty());
}

TEST_F(SettingsFileTest, TheOptionByteChangesNothing) {
  // The window is destroyed after each pass so the next read opens a new one; refresh index 7
  // gives a rate of 0.
  for (uint8_t option : {0, 1, 0xFF}) {
    writeFile("QVX.cfg", settingsBytes(option, 1, 1, 7));
    EXPECT_TRUE(readDisplaySettings("Tarnavel 3D", nullptr));
    expectMode(800, 600, 32, 0);
    destroyRenderWindow();
  }
}

struct ShortFileCase {
  size_t length;
  int width, height, colourBits, refreshRate;
};

class ShortFileTest : public SettingsFileTest,
                      public ::testing::WithParamInterface<ShortFileCase> {};

// A field is used only when the file holds all of its bytes: 4 bytes leave the resolution one byte
// short, 5 cover it, 9 add the depth and 13 the refresh rate. Even an empty file counts as
// present, so the program is not run.
TEST_P(ShortFileTest, FieldsTheFileDoesNotCoverKeepTheirDefaults) {
  std::vector<uint8_t> bytes = settingsBytes(1, 0, 0, 0);  // 640x480, 16 bits, 60 Hz
  bytes.resize(GetParam().length);
  writeFile("QVX.cfg", bytes);
  writeProgram("config.exe", "touch ran");
  EXPECT_TRUE(readDisplaySettings("Tarnavel 3D", nullptr));
  const ShortFileCase& c = GetParam();
  expectMode(c.width, c.height, c.colourBits, c.refreshRate);
  EXPECT_FALSE(exists("ran"));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ShortFileTest,
    ::testing::Values(ShortFileCase{0, 1024, 768, 32, 75}, ShortFileCase{1, 1024, 768, 32, 75},
                      ShortFileCase{4, 1024, 768, 32, 75}, ShortFileCase{5, 640, 480, 32, 75},
                      ShortFileCase{8, 640, 480, 32, 75}, ShortFileCase{9, 640, 480, 16, 75},
                      ShortFileCase{12, 640, 480, 16, 75}, ShortFileCase{13, 640, 480, 16, 60}));

TEST_F(SettingsFileTest, NothingBeyondThirteenBytesIsRead) {
  // Indices 5, 1, 6 give 1600x1200, 32 bits, 120 Hz; the 51 bytes of 0xEE after them change
  // nothing.
  std::vector<uint8_t> bytes = settingsBytes(0, 5, 1, 6);
  bytes.resize(64, 0xEE);
  writeFile("QVX.cfg", bytes);
  EXPECT_TRUE(readDisplaySettings("Tarnavel 3D", nullptr));
  expectMode(1600, 1200, 32, 120);
}

TEST_F(SettingsFileTest, AMissingFileIsWrittenByTheConfigurationProgram) {
  // The game waits for the program, then reads the file it wrote: 640x480, 16 bits, rate 0.
  writeProgram("config.exe", WRITES_SETTINGS);
  EXPECT_TRUE(readDisplaySettings("Tarnavel 3D", nullptr));
  EXPECT_TRUE(exists("ran"));
  expectMode(640, 480, 16, 0);
  EXPECT_TRUE(platform::headless::recordedMessages().empty());
}

TEST_F(SettingsFileTest, TheConfigurationProgramMayBeNamedWithoutExe) {
  writeProgram("config", WRITES_SETTINGS);
  EXPECT_TRUE(readDisplaySettings("Tarnavel 3D", nullptr));
  EXPECT_TRUE(exists("ran"));
  expectMode(640, 480, 16, 0);
}

TEST_F(SettingsFileTest, AProgramThatWritesNothingLeavesTheDefaultsWithoutAMessage) {
  // The program runs and exits 3 without writing a file; a non-zero exit shows no box, and the
  // defaults apply.
  writeProgram("config.exe", "touch ran; exit 3");
  EXPECT_TRUE(readDisplaySettings("Tarnavel 3D", nullptr));
  EXPECT_TRUE(exists("ran"));
  expectMode(1024, 768, 32, 75);
  EXPECT_TRUE(platform::headless::recordedMessages().empty());
}

TEST_F(SettingsFileTest, AProgramThatCannotBeLaunchedIsReportedAndTheDefaultsApply) {
  std::ofstream("config.exe") << "not a program\n";  // present but not executable
  EXPECT_TRUE(readDisplaySettings("Tarnavel 3D", nullptr));
  // The launch failure is told in an information box, yet the read still succeeds and opens a
  // window in the default mode.
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"WAIT FOR CONFIG ERROR: Error executing config program"});
  EXPECT_EQ(platform::headless::recordedMessages()[0].icon, platform::MessageIcon::Information);
  expectMode(1024, 768, 32, 75);
}

TEST_F(SettingsFileTest, AFailedLaunchStillReadsAFileThatHasAppeared) {
  writeFile("QVX.cfg", settingsBytes(0, 0, 0, 0));
  platform::headless::failStep(platform::headless::Step::LaunchProgram);
  // The file is present, so nothing is launched at all.
  EXPECT_TRUE(readDisplaySettings("Tarnavel 3D", nullptr));
  expectMode(640, 480, 16, 60);
  EXPECT_TRUE(platform::headless::recordedMessages().empty());
}

TEST_F(SettingsFileTest, AFailedWaitIsReportedAndNoWindowIsCreated) {
  writeProgram("config.exe", WRITES_SETTINGS);
  platform::headless::failStep(platform::headless::Step::WaitForProgram);
  // A failed wait makes the read fail after one box, before any window class is registered.
  EXPECT_FALSE(readDisplaySettings("Tarnavel 3D", nullptr));
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"WAIT FOR CONFIG ERROR: Error waiting for program to start"});
  EXPECT_FALSE(windowSystemState().windowExists);
  EXPECT_FALSE(windowSystemState().classRegistered);
}

TEST_F(SettingsFileTest, ARefusedModeIsReportedAndLeavesTheDesktopAlone) {
  // The display offers only 1024x768 at 24 bits, so the file's mode (indices 5, 1, 3: 1600x1200,
  // 32 bits, 75 Hz) is refused and nothing is offered at that size.
  platform::headless::setOfferedDisplayModes({{1024, 768, 24, 0}});
  writeFile("QVX.cfg", settingsBytes(0, 5, 1, 3));
  EXPECT_FALSE(readDisplaySettings("Tarnavel 3D", nullptr));
  // The box names the mode asked, what the display offers at that size and the program that
  // chooses another: the player who double-clicked the game reads no standard error.
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"SHUTDOWN ERROR: AHH... It blew up creating the window!\n\n"
                                     "The display does not offer 1600x1200 at 75 Hz (32 bits).\n"
                                     "At 1600x1200 it offers no mode.\nChoose another mode with "
                                     "\"Tarnavel 3D display mode\" (config)."});
  const auto state = windowSystemState();
  EXPECT_FALSE(state.displayModeChanged);
  EXPECT_FALSE(state.cursorHidden);
  EXPECT_FALSE(state.windowExists);
}

TEST_F(SettingsFileTest, AFailedSceneIsReportedLikeAnyFailedWindow) {
  // Indices 2, 1, 3 give 1024x768, 32 bits, 75 Hz, a mode the display takes.
  writeFile("QVX.cfg", settingsBytes(0, 2, 1, 3));
  standInSceneResult = 0;
  EXPECT_FALSE(readDisplaySettings("Tarnavel 3D", nullptr));
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>{"SHUTDOWN ERROR: AHH... It blew up creating the window!"});
  EXPECT_FALSE(windowSystemState().windowExists);
}

}  // namespace
