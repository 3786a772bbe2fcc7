// The window procedure stores the platform's virtual-key code of a key message straight into
// the game's key table, and the tick reads the table with the game's own key names. Both sets
// of names must therefore carry the same numbers; this unit only checks that, when it compiles.
#include "game/virtual_keys.h"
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
