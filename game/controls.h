// The game's keys as the player is told of them: one table that the line of keys at the start,
// the pause overlay, --help, the shell's own keys and the game pads' keys all read, so that a
// key is added, moved or renamed in one place. The README's and the manual page's tables of
// keys and pad buttons say what its pad column says (tests/game/controls_docs_test.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/virtual_keys.h"
#include "platform/pad_keys.h"  // the controls of a pad, as the platform names them

// What the shell does on a press of a key (app/shell_keys.cpp); the tick reads every other key
// from the key table.
enum class ShellAction { None, Pause, Sound, Screenshot };

// A pad's control and the key it gives, one of its table entry's keys; key 0 marks no entry.
struct PadKey {
  platform::PadControl control;
  uint8_t key;
};

// One control: its keys and the words that name it. A null text leaves the control out there.
struct Control {
  uint8_t keys[2];         // its virtual-key codes (game/virtual_keys.h), 0 for none
  ShellAction shell;       // None: the tick reads the keys
  const char* helpKeys;    // --help: "Down or Shift"
  const char* helpDoes;    // --help: "brake"
  const char* shortKeys;   // the lines over the picture: "Down/Shift"
  const char* startDoes;   // the line of keys at the start: "brake"
  const char* pausedDoes;  // the pause overlay: "resume"
  PadKey pad[4];           // the pad's controls that give its keys
  const char* padWords;    // the README and the manual page: "east button (B), left trigger"
};

// In the order the player is told of them.
constexpr Control CONTROLS[] = {
    {{KEY_UP, 0},
     ShellAction::None,
     "Up",
     "start / get up",
     "Up",
     "start",
     nullptr,
     {{platform::PadControl::A, KEY_UP}},
     "south button (A)"},
    {{KEY_LEFT, KEY_RIGHT},
     ShellAction::None,
     "Left and Right",
     "turn",
     "Left/Right",
     "steer",
     nullptr,
     {{platform::PadControl::DPAD_LEFT, KEY_LEFT},
      {platform::PadControl::DPAD_RIGHT, KEY_RIGHT},
      {platform::PadControl::STICK_LEFT, KEY_LEFT},
      {platform::PadControl::STICK_RIGHT, KEY_RIGHT}},
     "d-pad left and right, left stick"},
    {{KEY_DOWN, KEY_SHIFT},
     ShellAction::None,
     "Down or Shift",
     "brake",
     "Down/Shift",
     "brake",
     nullptr,
     {{platform::PadControl::B, KEY_DOWN}, {platform::PadControl::LEFT_TRIGGER, KEY_DOWN}},
     "east button (B), left trigger"},
    {{KEY_ADD, KEY_SUBTRACT},
     ShellAction::None,
     "numeric-pad + and -",
     "camera closer and farther",
     nullptr,
     nullptr,
     nullptr,
     {{platform::PadControl::RIGHT_SHOULDER, KEY_ADD},
      {platform::PadControl::LEFT_SHOULDER, KEY_SUBTRACT}},
     "right and left shoulder buttons"},
    {{KEY_A, 0},
     ShellAction::None,
     "A",
     "switch the skier",
     nullptr,
     nullptr,
     nullptr,
     {{platform::PadControl::Y, KEY_A}},
     "north button (Y)"},
    {{KEY_M, 0},
     ShellAction::Sound,
     "M",
     "sound off and on",
     nullptr,
     nullptr,
     nullptr,
     {},
     nullptr},
    {{KEY_P, KEY_PAUSE},
     ShellAction::Pause,
     "P or Pause",
     "pause and resume",
     "P",
     "pause",
     "resume",
     {{platform::PadControl::BACK, KEY_PAUSE}},
     "Back (Select)"},
    {{KEY_F12, 0},
     ShellAction::Screenshot,
     "F12",
     "save a screenshot in the pictures folder (Tarnavel/ inside it)",
     nullptr,
     nullptr,
     nullptr,
     {},
     nullptr},
    {{KEY_ESCAPE, 0},
     ShellAction::None,
     "Escape",
     "end the run",
     "Escape",
     "end",
     "end the run",
     {{platform::PadControl::START, KEY_ESCAPE}},
     "Start"},
};
constexpr size_t CONTROL_COUNT = sizeof CONTROLS / sizeof CONTROLS[0];

// What the shell does on a press of `key` (a virtual-key code); None for the tick's keys and
// keys the game does not use. Any thread.
ShellAction shellActionOf(uintptr_t key);

// The line of keys at the start ("Up: start    Left/Right: steer    ...") and the pause
// overlay's keys ("P: resume    Escape: end the run"). Any thread.
std::string startKeysLine();
std::string pausedKeysLine();

// The keys for --help: "Keys: Up start / get up, ..., Escape end the run. A game pad works too
// (see the README)." in lines of at most `width` columns, each ending in a newline. A key's name
// is never split, nor a control short enough to sit on half a line. Any thread.
std::string helpKeysText(size_t width);

// The key each of a pad's controls gives (0: none): the table's pad column, which the program
// hands to the platform at start-up (platform::setPadKeys). Any thread.
constexpr platform::PadKeys padKeys() {
  platform::PadKeys keys{};
  for (const Control& control : CONTROLS) {
    for (const PadKey& pad : control.pad) {
      if (pad.key != 0) keys[size_t(pad.control)] = pad.key;
    }
  }
  return keys;
}
