// The player's documents against the table of controls: the README's table of keys and the
// manual page's list of keys and pad buttons name each control's pad buttons in the words of
// the table's pad column, control by control, in the table's order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/controls.h"
#include "tests/support/files.h"

namespace {

const std::string SOURCE = SOURCE_DIR;

// The lines of the file at `path`; none when it cannot be read.
std::vector<std::string> linesOfFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return testsupport::linesOf(text.str());
}

// The pad column of README.md's table of keys ("| key | game pad | does |"): one cell a row,
// in order.
std::vector<std::string> readmePadCells() {
  std::vector<std::string> cells;
  bool inTable = false;
  for (const std::string& line : linesOfFile(SOURCE + "/README.md")) {
    if (line == "| key | game pad | does |") {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("| ", 0) != 0) break;
    // "| Up | south button (A) | start skiing ... |": the second cell, trimmed.
    const size_t first = line.find(" |", 2);
    const size_t second = line.find('|', first + 2);
    std::string cell = line.substr(first + 2, second - first - 2);
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    cells.push_back(cell);
  }
  return cells;
}

// `text` with groff's escaped hyphens ("\-") as plain ones.
std::string unescaped(std::string text) {
  for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
    text.erase(at, 1);
  }
  return text;
}

// The pad buttons each entry of the manual page's "KEYS AND PAD BUTTONS" names on its tag line
// (`.BR Up ";  pad: south button (A)"`), in order; empty for an entry with none.
std::vector<std::string> manualPadWords() {
  std::vector<std::string> words;
  bool inSection = false;
  bool tagNext = false;
  for (const std::string& line : linesOfFile(SOURCE + "/packaging/man/tarnavel.6.in")) {
    if (line.rfind(".SH ", 0) == 0) inSection = line == ".SH KEYS AND PAD BUTTONS";
    if (!inSection) continue;
    if (tagNext) {
      const size_t pad = line.find(";  pad: ");
      words.push_back(pad == std::string::npos
                          ? std::string()
                          : unescaped(line.substr(pad + 8, line.rfind('"') - pad - 8)));
    }
    tagNext = line == ".TP";
  }
  return words;
}

// The table's pad column, an empty text for a control no pad button gives.
std::vector<std::string> padColumn() {
  std::vector<std::string> column;
  for (const Control& control : CONTROLS) {
    column.push_back(control.padWords != nullptr ? control.padWords : "");
  }
  return column;
}

TEST(ControlsDocsTest, TheReadmeNamesEachControlsPadButtonsAsTheTableDoes) {
  EXPECT_EQ(readmePadCells(), padColumn());
}

TEST(ControlsDocsTest, TheManualPageNamesEachControlsPadButtonsAsTheTableDoes) {
  EXPECT_EQ(manualPadWords(), padColumn());
}

}  // namespace
