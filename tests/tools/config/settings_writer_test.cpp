// The configuration dialog's choices, without a display: which of the game's resolutions and
// refresh rates it offers for what the display reports. Expected indices are those of the
// tables in app/display_modes.h: resolutions 0 640x480, 1 800x600, 2 1024x768, 3 1152x864,
// 4 1280x1024, 5 1600x1200; rates 0 60, 1 70, 2 72, 3 75, 4 85, 5 100, 6 120 Hz, 7 the
// display's default.
#include "tools/config/settings_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed with what it holds.
class TemporaryFolder {
 public:
  TemporaryFolder() : path_(freshName()) { fs::create_directories(path_); }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // The names it holds, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  static fs::path freshName() {
    std::random_device random;
    return fs::temp_directory_path() / ("tarnavel_settings_" + std::to_string(random()));
  }

  fs::path path_;
};

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DisplaySettings choice(int resolution, int depth, int rate) {
  DisplaySettings settings = defaultSettings();
  settings.resolutionIndex = resolution;
  settings.colourDepthIndex = depth;
  settings.refreshIndex = rate;
  return settings;
}

TEST(WriteSettings, WritesTheThirteenBytesAndReplacesAnOldFileLeavingNothingElse) {
  TemporaryFolder folder;
  const std::string path = (folder.path() / "QVX.cfg").string();
  std::string error;
  ASSERT_TRUE(writeSettingsAtomically(path, choice(1, 0, 0), error)) << error;
  EXPECT_EQ(readBytes(path), std::string("\x01\x01\0\0\0\0\0\0\0\0\0\0\0", 13));

  // Over a longer file: the new one is whole, and nothing of the old one stays.
  { std::ofstream(path, std::ios::binary) << std::string(40, 'x'); }
  ASSERT_TRUE(writeSettingsAtomically(path, choice(5, 1, 7), error)) << error;
  EXPECT_EQ(readBytes(path), std::string("\x01\x05\0\0\0\x01\0\0\0\x07\0\0\0", 13));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"QVX.cfg"});

  DisplaySettings read;
  ASSERT_TRUE(readCurrentSettings(path, read));
  EXPECT_EQ(read.resolutionIndex, 5);
  EXPECT_EQ(read.colourDepthIndex, 1);
  EXPECT_EQ(read.refreshIndex, 7);
}

TEST(WriteSettings, FailsWithTheReasonAndLeavesNothingWhenTheFileCannotBeWritten) {
  TemporaryFolder folder;
  struct Case {
    const char* name;
    fs::path path;
  };
  fs::create_directories(folder.path() / "QVX.cfg");
  { std::ofstream(folder.path() / "Tarnavel") << "a file where the folder would be"; }
  const Case cases[] = {
      {"a folder that cannot be made", folder.path() / "Tarnavel" / "QVX.cfg"},
      {"a folder in the file's place", folder.path() / "QVX.cfg"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(writeSettingsAtomically(c.path, choice(2, 1, 3), error)) << c.name;
    EXPECT_NE(error.find(c.path.parent_path().filename().string()), std::string::npos)
        << c.name << ": " << error;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"QVX.cfg", "Tarnavel"})) << c.name;
    EXPECT_TRUE(fs::is_directory(folder.path() / "QVX.cfg")) << c.name;
    EXPECT_EQ(readBytes(folder.path() / "Tarnavel"), "a file where the folder would be");
  }
}

// A player's first choice: the folder the settings go in does not exist yet, and its name may be
// in any script (a user name in the path): it is made, and the file written and read back there.
TEST(WriteSettings, MakesTheFolderOnTheFirstChoice) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / fs::u8path("J\u00f6rg \u96ea") / "Tarnavel" / "QVX.cfg";
  std::string error;
  ASSERT_TRUE(writeSettingsAtomically(path, choice(4, 0, 2), error)) << error;
  EXPECT_EQ(readBytes(path), std::string("\x01\x04\0\0\0\0\0\0\0\x02\0\0\0", 13));
  DisplaySettings read;
  ASSERT_TRUE(readCurrentSettings(path, read));
  EXPECT_EQ(read.resolutionIndex, 4);
}

TEST(ReadSettings, TakesOnlyAWholeFile) {
  TemporaryFolder folder;
  const fs::path path = folder.path() / "QVX.cfg";
  DisplaySettings read;
  EXPECT_FALSE(readCurrentSettings(path.string(), read)) << "no file";
  { std::ofstream(path, std::ios::binary) << std::string(12, '\0'); }
  EXPECT_FALSE(readCurrentSettings(path.string(), read)) << "12 bytes";
}

using Modes = std::vector<platform::DisplayMode>;

// A monitor with a few rates at two of the table's sizes, and one size the table lacks.
const Modes MONITOR = {
    {1024, 768, 32, 60}, {1024, 768, 32, 75}, {800, 600, 32, 85}, {1920, 1080, 32, 60}};
// A display that reports no rate (as Xvfb does): 0 Hz.
const Modes NO_RATES = {{1024, 768, 24, 0}, {640, 480, 24, 0}};
// A display showing none of the table's sizes.
const Modes NONE_OF_OURS = {{1366, 768, 32, 60}};

struct ResolutionCase {
  const char* name;
  Modes offered;
  std::vector<int> expected;
};

const ResolutionCase RESOLUTION_CASES[] = {
    {"only the table's sizes the display shows", MONITOR, {1, 2}},
    {"whatever depth the display reports", NO_RATES, {0, 2}},
    {"none of ours: the whole table", NONE_OF_OURS, {0, 1, 2, 3, 4, 5}},
    {"nothing reported: the whole table", {}, {0, 1, 2, 3, 4, 5}},
};

TEST(DialogResolutions, AreTheTablesSizesTheDisplayShowsOrAllWhenItShowsNone) {
  for (const ResolutionCase& c : RESOLUTION_CASES) {
    EXPECT_EQ(dialogResolutions(c.offered), c.expected) << c.name;
  }
}

struct RateCase {
  const char* name;
  Modes offered;
  int resolution;
  int wanted;
  std::vector<int> expected;
};

const RateCase RATE_CASES[] = {
    {"the rates reported at the size, and the default", MONITOR, 2, 3, {0, 3, 7}},
    {"a wanted rate the size lacks is not offered", MONITOR, 2, 4, {0, 3, 7}},
    {"each size has its own rates", MONITOR, 1, 0, {4, 7}},
    {"no rates reported: the wanted one, as the display may take it", NO_RATES, 2, 3, {3, 7}},
    {"no rates reported and the default wanted: the default alone", NO_RATES, 2, 7, {7}},
    {"none of our sizes: the wanted rate is kept", NONE_OF_OURS, 2, 5, {5, 7}},
    {"none of our sizes, the default wanted", NONE_OF_OURS, 2, 7, {7}},
};

TEST(DialogRates, AreTheReportedOnesTheWantedOneWhereTakenAndTheDefault) {
  for (const RateCase& c : RATE_CASES) {
    EXPECT_EQ(dialogRates(c.offered, c.resolution, c.wanted), c.expected) << c.name;
  }
}

}  // namespace
