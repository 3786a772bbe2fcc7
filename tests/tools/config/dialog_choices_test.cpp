// The configuration dialog's choices as both dialogs (SDL, Win32) show them: what is preselected
// from the settings file or the display's own mode, and how the refresh rates follow the chosen
// resolution. Table indices as in settings_writer_test.cpp: resolutions 0 640x480, 1 800x600,
// 2 1024x768, 3 1152x864, 4 1280x1024, 5 1600x1200; rates 0 60, 1 70, 2 72, 3 75, 4 85, 5 100,
// 6 120 Hz, 7 the display's default; depths 0 16, 1 32 bits.
#include "tools/config/dialog_choices.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/settings_file.h"

namespace {

using testsupport::settingsOf;
using Modes = std::vector<platform::DisplayMode>;

// A monitor: 640x480 and 1024x768 at 60 and 75 Hz, 1280x1024 at 60 Hz, a 1920x1080 desktop.
const Modes MONITOR = {{640, 480, 32, 60},  {640, 480, 32, 75},   {1024, 768, 32, 60},
                       {1024, 768, 32, 75}, {1280, 1024, 32, 60}, {1920, 1080, 32, 60}};
// Xvfb: one mode, no rate reported.
const Modes XVFB = {{1024, 768, 24, 0}};

// Table indices, using the numbering in the header comment.
struct Expected {
  int resolution;
  int depth;
  int rate;
};

// An empty `current` stands for no settings file, and an empty `desktop` for a display whose mode
// is unknown.
struct PreselectCase {
  const char* name;
  Modes offered;
  std::optional<DisplaySettings> current;
  std::optional<platform::DisplayMode> desktop;
  Expected expected;
};

// Worked against MONITOR: a file at 1600x1200 (5) is not offered, so the largest offered,
// 1280x1024 (4), is chosen. A file asking 75 Hz at 1280x1024, where only 60 Hz is offered, gets
// the default (7).
const PreselectCase PRESELECT_CASES[] = {
    {"the file's choice",
     MONITOR,
     settingsOf(0, 0, 3),
     platform::DisplayMode{1920, 1080, 32, 60},
     {0, 0, 3}},
    {"the file's resolution not offered: the largest offered",
     MONITOR,
     settingsOf(5, 1, 0),
     std::nullopt,
     {4, 1, 0}},
    {"the file's rate not offered at its resolution: the default",
     MONITOR,
     settingsOf(4, 1, 3),
     std::nullopt,
     {4, 1, 7}},
    {"a file beyond the tables: 32 bits, the default rate",
     MONITOR,
     settingsOf(9, 2, -1),
     std::nullopt,
     {4, 1, 7}},
    {"no file: the desktop's mode",
     MONITOR,
     std::nullopt,
     platform::DisplayMode{1024, 768, 32, 75},
     {2, 1, 3}},
    {"no file, a 16-bit desktop",
     MONITOR,
     std::nullopt,
     platform::DisplayMode{640, 480, 16, 60},
     {0, 0, 0}},
    {"no file, a desktop of no table size: the largest at the desktop's rate",
     MONITOR,
     std::nullopt,
     platform::DisplayMode{1920, 1080, 32, 60},
     {4, 1, 0}},
    {"no file, no desktop: the largest, 32 bits, the default",
     MONITOR,
     std::nullopt,
     std::nullopt,
     {4, 1, 7}},
    {"Xvfb with a file's rate: kept, as the display may take it",
     XVFB,
     settingsOf(0, 1, 3),
     platform::DisplayMode{1024, 768, 24, 0},
     {2, 1, 3}},
    {"Xvfb with no file: its mode at the default rate",
     XVFB,
     std::nullopt,
     platform::DisplayMode{1024, 768, 24, 0},
     {2, 1, 7}},
};

TEST(DialogChoices, PreselectTheFileOrElseTheDisplaysModeAmongWhatIsOffered) {
  for (const PreselectCase& c : PRESELECT_CASES) {
    // Each optional is passed as a pointer, null when it is empty.
    const DialogChoices choices(c.current ? &*c.current : nullptr, c.offered,
                                c.desktop ? &*c.desktop : nullptr);
    const DisplaySettings chosen = choices.settings();
    EXPECT_EQ(chosen.resolutionIndex, c.expected.resolution) << c.name;
    EXPECT_EQ(chosen.colourDepthIndex, c.expected.depth) << c.name;
    EXPECT_EQ(chosen.refreshIndex, c.expected.rate) << c.name;
    // Every case, with or without a file, must produce option byte 1.
    EXPECT_EQ(chosen.optionByte, 1) << c.name;
  }
}

// The position of a table index among a group's options.
int positionOf(const DialogChoices& choices, int group, int tableIndex) {
  const std::vector<Choice>& options = choices.group(group).options;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i].index == tableIndex) return int(i);
  }
  ADD_FAILURE() << "table index " << tableIndex << " not offered in group " << group;
  return -1;
}

std::vector<int> rateIndices(const DialogChoices& choices) {
  std::vector<int> indices;
  for (const Choice& option : choices.group(RATE_GROUP).options) indices.push_back(option.index);
  return indices;
}

TEST(DialogChoices, RatesFollowTheResolutionAndTheLastChosenRateComesBack) {
  const DisplaySettings current = settingsOf(0, 1, 0);  // 640x480 at 60 Hz
  DialogChoices choices(&current, MONITOR, nullptr);
  // At 640x480 MONITOR offers 60 and 75 Hz (0 and 3), and the display default (7) is always
  // appended.
  EXPECT_EQ(rateIndices(choices), (std::vector<int>{0, 3, 7}));

  choices.choose(RATE_GROUP, positionOf(choices, RATE_GROUP, 3));              // 75 Hz
  choices.choose(RESOLUTION_GROUP, positionOf(choices, RESOLUTION_GROUP, 4));  // 1280x1024
  // Leaving the resolution drops the 75 Hz option, and the selection falls to the default.
  EXPECT_EQ(rateIndices(choices), (std::vector<int>{0, 7}));
  EXPECT_EQ(choices.selectedIndex(RATE_GROUP), 7) << "75 Hz is not offered at 1280x1024";

  choices.choose(RESOLUTION_GROUP, positionOf(choices, RESOLUTION_GROUP, 2));  // 1024x768
  EXPECT_EQ(rateIndices(choices), (std::vector<int>{0, 3, 7}));
  // The rate chosen last is remembered across the resolution change, not only the current
  // selection.
  EXPECT_EQ(choices.selectedIndex(RATE_GROUP), 3) << "75 Hz, chosen last, is offered again";

  // Positions outside a group change nothing.
  for (int position : {-1, 3, 1000}) {
    choices.choose(RATE_GROUP, position);
    EXPECT_EQ(choices.selectedIndex(RATE_GROUP), 3) << position;
  }
  // A group number past the last group must be ignored as well.
  choices.choose(CHOICE_GROUP_COUNT, 0);
  choices.choose(DEPTH_GROUP, positionOf(choices, DEPTH_GROUP, 0));
  const DisplaySettings chosen = choices.settings();
  EXPECT_EQ(chosen.resolutionIndex, 2);
  EXPECT_EQ(chosen.colourDepthIndex, 0);
  EXPECT_EQ(chosen.refreshIndex, 3);
}

TEST(DialogChoices, LabelsAndTheDisplayNote) {
  const platform::DisplayMode desktop{1920, 1080, 32, 60};
  const DialogChoices choices(nullptr, MONITOR, &desktop);
  const std::vector<Choice>& resolutions = choices.group(RESOLUTION_GROUP).options;
  // Only three of MONITOR's sizes appear in the table: 640x480, 1024x768 and 1280x1024. The
  // 1920x1080 desktop is not among them.
  ASSERT_EQ(resolutions.size(), 3u);
  EXPECT_EQ(resolutions[0].label, "640 \xC3\x97 480");
  EXPECT_EQ(choices.group(DEPTH_GROUP).options[0].label, "16-bit colour");
  EXPECT_EQ(choices.group(RATE_GROUP).options.front().label, "60 Hz");
  EXPECT_EQ(choices.group(RATE_GROUP).options.back().label, "Display default");
  EXPECT_EQ(choices.displayNote(), "This display: 1920 \xC3\x97 1080, 60 Hz");

  const platform::DisplayMode xvfb{1024, 768, 24, 0};
  // A desktop rate of 0 is reported as no rate rather than as 0 Hz.
  EXPECT_EQ(DialogChoices(nullptr, XVFB, &xvfb).displayNote(),
            "This display: 1024 \xC3\x97 768, no refresh rate reported");
  // With no desktop mode known, but a table size offered, there is no note at all.
  EXPECT_EQ(DialogChoices(nullptr, XVFB, nullptr).displayNote(), "");
  // When the only offered mode, 1366x768, is no table size, the note says so instead.
  EXPECT_EQ(DialogChoices(nullptr, {{1366, 768, 32, 60}}, nullptr).displayNote(),
            "This display offers none of the game's resolutions.");
}

// `file` is the pace from the options file, `labels` the frame-rate options expected in order, and
// `selected` the option preselected for that pace.
struct PaceCase {
  const char* name;
  FramePace file;  // what the options file asks for
  std::vector<std::string> labels;
  int selected;  // position in labels
};

// The six options shown when the file's pace adds none of its own.
const std::vector<std::string> USUAL_PACES = {"As fast as possible", "Match the display",
                                              "30 frames a second",  "60 frames a second",
                                              "120 frames a second", "144 frames a second"};

// A cap not in the list is inserted among the caps by value: 75 goes between 60 and 120 at
// position 4, 10 goes first at position 2, and 1000 goes last at position 6.
const PaceCase PACE_CASES[] = {
    {"no file: as fast as possible", FramePace{}, USUAL_PACES, 0},
    {"the display's pace", {PaceKind::Display, 0}, USUAL_PACES, 1},
    {"a listed cap", frameCap(120), USUAL_PACES, 4},
    {"the file's own cap joins the list in order",
     frameCap(75),
     {"As fast as possible", "Match the display", "30 frames a second", "60 frames a second",
      "75 frames a second", "120 frames a second", "144 frames a second"},
     4},
    {"a cap below the list's",
     frameCap(10),
     {"As fast as possible", "Match the display", "10 frames a second", "30 frames a second",
      "60 frames a second", "120 frames a second", "144 frames a second"},
     2},
    {"a cap above the list's",
     frameCap(1000),
     {"As fast as possible", "Match the display", "30 frames a second", "60 frames a second",
      "120 frames a second", "144 frames a second", "1000 frames a second"},
     6},
};

// OK without a change gives back the file's pace, whichever it was.
TEST(DialogChoices, FrameRatesListTheFilesOwnCapAndPreselectIt) {
  for (const PaceCase& c : PACE_CASES) {
    // The fourth argument is the file's pace. XVFB with no settings file or desktop keeps the
    // display groups fixed while only the pace varies.
    const DialogChoices choices(nullptr, XVFB, nullptr, c.file);
    const ChoiceGroup& paces = choices.group(FRAME_RATE_GROUP);
    EXPECT_EQ(paces.title, "Frame rate");
    std::vector<std::string> labels;
    for (const Choice& option : paces.options) labels.push_back(option.label);
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_EQ(paces.selected, c.selected) << c.name;
    EXPECT_EQ(choices.pace(), c.file) << c.name;
  }
}

// The file's cap of 75 adds a seventh option, so every position, including the added one, is
// tried.
TEST(DialogChoices, EachFrameRateChosenIsThePaceGivenBack) {
  DialogChoices choices(nullptr, MONITOR, nullptr, frameCap(75));
  const FramePace expected[] = {FramePace{},  {PaceKind::Display, 0}, frameCap(30), frameCap(60),
                                frameCap(75), frameCap(120),          frameCap(144)};
  ASSERT_EQ(choices.group(FRAME_RATE_GROUP).options.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    choices.choose(FRAME_RATE_GROUP, int(i));
    EXPECT_EQ(choices.pace(), expected[i]) << i;
  }
  // The display settings are not touched by it.
  EXPECT_EQ(choices.settings().resolutionIndex,
            DialogChoices(nullptr, MONITOR, nullptr).settings().resolutionIndex);
}

}  // namespace
