// The table of controls and the texts made from it: every key named where the player reads about
// it, each key with one meaning, and the help laid out within its width without splitting a
// key's name.
#include "game/controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

using testsupport::linesOf;

// `text` with its line breaks as spaces: the words as they read.
std::string unwrapped(const std::string& text) {
  std::string flat = text;
  for (char& c : flat) {
    if (c == '\n') c = ' ';
  }
  return flat;
}

TEST(ControlsTest, EveryControlHasAKeyAndEachKeyOneMeaning) {
  std::set<int> seen;
  for (const Control& control : CONTROLS) {
    SCOPED_TRACE(control.helpKeys);
    EXPECT_NE(control.keys[0], 0);
    for (uint8_t key : control.keys) {
      if (key == 0) continue;
      EXPECT_TRUE(seen.insert(key).second) << "key " << int(key) << " twice";
    }
  }
}

// A pad's control gives one of the keys of the control it stands under, and belongs to one
// control; the table handed to the platform holds exactly those keys.
TEST(ControlsTest, EachPadControlGivesOneKeyOfItsControl) {
  std::set<int> padControls;
  size_t entries = 0;
  for (const Control& control : CONTROLS) {
    SCOPED_TRACE(control.helpKeys);
    for (const PadKey& pad : control.pad) {
      if (pad.key == 0) continue;
      ++entries;
      EXPECT_TRUE(pad.key == control.keys[0] || pad.key == control.keys[1]) << int(pad.key);
      EXPECT_TRUE(padControls.insert(int(pad.control)).second)
          << "pad control " << int(pad.control);
      EXPECT_EQ(padKeys()[size_t(pad.control)], pad.key);
    }
    EXPECT_EQ(control.padWords != nullptr, control.pad[0].key != 0) << "words without buttons";
  }
  size_t keysGiven = 0;
  for (uint8_t key : padKeys()) keysGiven += key != 0 ? 1 : 0;
  EXPECT_EQ(keysGiven, entries);
}

TEST(ControlsTest, TheShellActsOnItsOwnKeysOnly) {
  for (const Control& control : CONTROLS) {
    for (uint8_t key : control.keys) {
      if (key == 0) continue;
      EXPECT_EQ(shellActionOf(key), control.shell) << control.helpKeys;
    }
  }
  EXPECT_EQ(shellActionOf(0), ShellAction::None);
  EXPECT_EQ(shellActionOf(0x42), ShellAction::None);  // B: no control
}

// The line at the start and the pause overlay name the controls that have words there, in
// the table's order; the overlay always says how to go on and how to end.
TEST(ControlsTest, TheLinesOverThePictureNameTheirControlsInOrder) {
  struct Line {
    std::string text;
    const char* Control::*does;
  };
  for (const Line& line :
       {Line{startKeysLine(), &Control::startDoes}, Line{pausedKeysLine(), &Control::pausedDoes}}) {
    SCOPED_TRACE(line.text);
    size_t from = 0;
    for (const Control& control : CONTROLS) {
      if (control.shortKeys == nullptr || control.*line.does == nullptr) continue;
      const size_t at = line.text.find(std::string(control.shortKeys) + ": " + control.*line.does,
                                       from);
      ASSERT_NE(at, std::string::npos) << control.shortKeys;
      from = at + 1;
    }
  }
  EXPECT_NE(pausedKeysLine().find("P: resume"), std::string::npos);
  EXPECT_NE(pausedKeysLine().find("Escape: end"), std::string::npos);
}

// At the usage's width and narrower ones: no line wider than asked, every control named whole
// on one line, and the words unchanged by the layout.
TEST(ControlsTest, TheHelpNamesEveryControlWithinItsWidth) {
  for (const size_t width : {79u, 60u, 40u}) {
    SCOPED_TRACE(width);
    const std::string text = helpKeysText(width);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = linesOf(text);
    for (const std::string& line : lines) EXPECT_LE(line.size(), width) << line;
    for (const Control& control : CONTROLS) {
      bool named = false;
      for (const std::string& line : lines)
        named = named || line.find(control.helpKeys) != std::string::npos;
      EXPECT_TRUE(named) << control.helpKeys << " is not named whole on a line:\n" << text;
      EXPECT_NE(unwrapped(text).find(std::string(control.helpKeys) + " " + control.helpDoes),
                std::string::npos)
          << control.helpDoes;
    }
    EXPECT_EQ(unwrapped(text).rfind("Keys: Up ", 0), 0u) << text;
    EXPECT_NE(unwrapped(text).find("A game pad works too (see the README)."), std::string::npos);
  }
}

}  // namespace
