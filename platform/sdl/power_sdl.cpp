// The display kept awake on the SDL backend: SDL's screen saver switch, which also inhibits the
// desktop's idle timer (X11's screen saver, Wayland's idle inhibitor, the session's D-Bus
// inhibition). SDL disables the screen saver by default once its video starts; the game says
// so itself only while it is played.
#include "platform/power.h"

#include <SDL.h>

namespace platform {
namespace {

// Whether the last call asked for the display awake; the first call always reaches SDL, which
// starts with its own default.
int lastAsked = -1;

}  // namespace

void keepDisplayAwake(bool playing) {
  if (int(playing) == lastAsked) return;
  lastAsked = int(playing);
  if (playing) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

}  // namespace platform
