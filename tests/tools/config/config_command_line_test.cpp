// The configuration program's frame-rate options, run as the player runs them (no display: the
// command line never needs one): the options file alone, QVX.cfg left as it was, and a bad rate
// refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

using testsupport::readWhole;

// The program run in `folder` (where the Linux config keeps both files) without a display.
testsupport::CommandResult runConfig(const std::filesystem::path& folder,
                                     const std::string& arguments) {
  return testsupport::runCommand("cd " + testsupport::quoted(folder.string()) +
                                 " && env -u DISPLAY -u WAYLAND_DISPLAY " CONFIG_PROGRAM_PATH " " +
                                 arguments);
}

TEST(ConfigFrameRate, WritesTheOptionsFileAloneAndLeavesQvxCfgAlone) {
  testsupport::ScratchFolder dir("config_frame_rate");
  ASSERT_TRUE(dir.made());
  // A file the program would never write itself (windowed, a resolution past the table's), so
  // that any rewrite of it shows.
  const std::string settings("\x00\x09\0\0\0\x01\0\0\0\x03\0\0\0", 13);
  { std::ofstream(dir / "QVX.cfg", std::ios::binary) << settings; }

  const testsupport::CommandResult result = runConfig(dir.path(), "--max-fps 60");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("Options.cfg: frame rate at most 60 frames a second"),
            std::string::npos)
      << result.output;
  EXPECT_NE(readWhole(dir / "Options.cfg").find("\nframe_rate = 60\n"), std::string::npos);
  EXPECT_EQ(readWhole(dir / "QVX.cfg"), settings);

  // With the display settings, both are written.
  ASSERT_EQ(runConfig(dir.path(), "--vsync --resolution 640x480").status, 0);
  EXPECT_NE(readWhole(dir / "Options.cfg").find("\nframe_rate = vsync\n"), std::string::npos);
  EXPECT_NE(readWhole(dir / "QVX.cfg"), settings);
  EXPECT_EQ(readWhole(dir / "QVX.cfg").size(), 13u);
}

struct BadCase {
  const char* arguments;
  const char* messageHas;
};

const BadCase BAD_CASES[] = {
    {"--max-fps 9", "from 10 to 1000"},
    {"--max-fps 1001", "from 10 to 1000"},
    {"--max-fps abc", "from 10 to 1000"},
    {"--max-fps=60fps", "from 10 to 1000"},
    {"--max-fps", "--max-fps needs a value"},
    {"--resolution 640x480 --max-fps 0", "from 10 to 1000"},
    {"--vsync=yes", "--vsync takes no value"},
};

TEST(ConfigFrameRate, RefusesABadRateWritingNothing) {
  for (const BadCase& c : BAD_CASES) {
    SCOPED_TRACE(c.arguments);
    testsupport::ScratchFolder dir("config_bad_frame_rate");
    ASSERT_TRUE(dir.made());
    const testsupport::CommandResult result = runConfig(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_NE(result.output.find(c.messageHas), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "Options.cfg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "QVX.cfg"));
  }
}

TEST(ConfigFrameRate, ListSaysWhatTheOptionsFileAsksFor) {
  testsupport::ScratchFolder dir("config_list_frame_rate");
  ASSERT_TRUE(dir.made());
  ASSERT_EQ(runConfig(dir.path(), "--max-fps 75").status, 0);
  const testsupport::CommandResult result = runConfig(dir.path(), "--list");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("Frame rate (--flat-out, --vsync, --max-fps N):"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("Options.cfg now asks for at most 75 frames a second."),
            std::string::npos)
      << result.output;
}

}  // namespace
