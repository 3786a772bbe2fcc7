#include "game/controls.h"

namespace {

// Joins the controls that have both texts as "KEYS: DOES", four spaces apart.
std::string shortLine(const char* Control::*does) {
  std::string line;
  for (const Control& control : CONTROLS) {
    if (control.shortKeys == nullptr || control.*does == nullptr) continue;
    if (!line.empty()) line += "    ";
    line += std::string(control.shortKeys) + ": " + control.*does;
  }
  return line;
}

// A space that does not break a line, while the text is laid out.
constexpr char GLUE = '\x1f';

std::string glued(std::string text) {
  for (char& c : text) {
    if (c == ' ') c = GLUE;
  }
  return text;
}

// Fills lines of at most `width` columns word by word (a word being what lies between spaces),
// then turns the glue back into spaces.
std::string fill(const std::string& text, size_t width) {
  std::string out, line, word;
  const auto place = [&] {
    if (word.empty()) return;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') {
      place();
    } else {
      word += c;
    }
  }
  place();
  if (!line.empty()) out += line + "\n";
  for (char& c : out) {
    if (c == GLUE) c = ' ';
  }
  return out;
}

}  // namespace

ShellAction shellActionOf(uintptr_t key) {
  if (key == 0) return ShellAction::None;
  for (const Control& control : CONTROLS) {
    if (control.keys[0] == key || control.keys[1] == key) return control.shell;
  }
  return ShellAction::None;
}

std::string startKeysLine() { return shortLine(&Control::startDoes); }

std::string pausedKeysLine() { return shortLine(&Control::pausedDoes); }

std::string helpKeysText(size_t width) {
  std::string text = "Keys:";
  for (size_t i = 0; i < CONTROL_COUNT; ++i) {
    const Control& control = CONTROLS[i];
    const std::string does = std::string(control.helpDoes) + (i + 1 < CONTROL_COUNT ? "," : ".");
    const std::string whole = std::string(control.helpKeys) + " " + does;
    text += " " + (whole.size() * 2 <= width ? glued(whole) : glued(control.helpKeys) + " " + does);
  }
  text += " A game pad works too (see the README).";
  return fill(text, width);
}
