// Whether the SDL backend starts a display-mode guardian: only on a real X server, where a changed
// mode outlives the game; never under Wayland, with SDL's Wayland driver or through XWayland,
// where the compositor owns the mode.
#include <gtest/gtest.h>

#include "platform/sdl/window_sdl_internal.h"

namespace {

struct GuardCase {
  const char* name;
  const char* driver;       // SDL's current video driver
  const char* displayName;  // its first display's name
  bool compositorOwns;
  bool guarded;
};

const GuardCase GUARD_CASES[] = {
    {"X server", "x11", "default", false, true},
    {"X server with a named output", "x11", "DUMMY0 24\"", false, true},
    {"X server, no display name", "x11", nullptr, false, true},
    {"XWayland", "x11", "XWAYLAND0", true, false},
    {"XWayland, second output", "x11", "XWAYLAND1 27\"", true, false},
    {"SDL's Wayland driver", "wayland", "eDP-1", true, false},
    {"SDL's Wayland driver, no display name", "wayland", nullptr, true, false},
    {"no video driver", nullptr, nullptr, false, false},
    {"SDL's offscreen driver", "offscreen", "default", false, false},
};

TEST(DisplaySdl, AGuardianGuardsOnlyAModeTheXServerKeepsForEveryone) {
  for (const GuardCase& c : GUARD_CASES) {
    EXPECT_EQ(platform::sdl::compositorOwnsTheMode(c.driver, c.displayName), c.compositorOwns)
        << c.name;
    EXPECT_EQ(platform::sdl::desktopModeNeedsGuarding(c.driver, c.displayName), c.guarded)
        << c.name;
  }
}

}  // namespace
