// The display kept awake on Windows: SetThreadExecutionState's continuous request, set while
// the game is played and cleared otherwise. The request belongs to the main thread, which makes
// both calls.
#include "platform/power.h"

#include <windows.h>

namespace platform {
namespace {

bool awake = false;

}  // namespace

void keepDisplayAwake(bool playing) {
  if (playing == awake) return;
  awake = playing;
  if (playing) {
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
  } else {
    SetThreadExecutionState(ES_CONTINUOUS);  // the screen saver and sleep may come again
  }
}

}  // namespace platform
