// The window procedure stores the platform's virtual-key code of a key message straight into
// the game's key table, and the tick reads the table with the game's own key names; the game's
// table of pad keys, in the order of its names for a pad's controls, is handed to the platform,
// which reads it in the order of its own. Both sets of names must therefore carry the same
// numbers; this unit only checks that, when it compiles.
#include "game/controls.h"
#include "game/virtual_keys.h"
#include "platform/pad_keys.h"
#include "platform/virtual_keys.h"

static_assert(KEY_SHIFT == platform::VK_SHIFT, "Shift");
static_assert(KEY_ESCAPE == platform::VK_ESCAPE, "Escape");
static_assert(KEY_LEFT == platform::VK_LEFT, "Left arrow");
static_assert(KEY_UP == platform::VK_UP, "Up arrow");
static_assert(KEY_RIGHT == platform::VK_RIGHT, "Right arrow");
static_assert(KEY_DOWN == platform::VK_DOWN, "Down arrow");
static_assert(KEY_A == platform::VK_A, "A");
static_assert(KEY_ADD == platform::VK_ADD, "numeric-pad +");
static_assert(KEY_SUBTRACT == platform::VK_SUBTRACT, "numeric-pad -");
static_assert(KEY_PAUSE == platform::VK_PAUSE, "Pause");
static_assert(KEY_M == platform::VK_A + ('M' - 'A'), "M");
static_assert(KEY_P == platform::VK_A + ('P' - 'A'), "P");
static_assert(KEY_F12 == platform::VK_F1 + 11, "F12");

static_assert(PAD_INPUTS == size_t(platform::PAD_CONTROLS), "a pad's controls");
static_assert(int(PadInput::DPAD_LEFT) == int(platform::PadControl::DPAD_LEFT), "d-pad left");
static_assert(int(PadInput::DPAD_RIGHT) == int(platform::PadControl::DPAD_RIGHT), "d-pad right");
static_assert(int(PadInput::A) == int(platform::PadControl::A), "A");
static_assert(int(PadInput::B) == int(platform::PadControl::B), "B");
static_assert(int(PadInput::RIGHT_SHOULDER) == int(platform::PadControl::RIGHT_SHOULDER),
              "right shoulder");
static_assert(int(PadInput::LEFT_SHOULDER) == int(platform::PadControl::LEFT_SHOULDER),
              "left shoulder");
static_assert(int(PadInput::Y) == int(platform::PadControl::Y), "Y");
static_assert(int(PadInput::START) == int(platform::PadControl::START), "Start");
static_assert(int(PadInput::BACK) == int(platform::PadControl::BACK), "Back");
static_assert(int(PadInput::STICK_LEFT) == int(platform::PadControl::STICK_LEFT), "stick left");
static_assert(int(PadInput::STICK_RIGHT) == int(platform::PadControl::STICK_RIGHT), "stick right");
static_assert(int(PadInput::LEFT_TRIGGER) == int(platform::PadControl::LEFT_TRIGGER),
              "left trigger");
