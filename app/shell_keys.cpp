#include "app/shell_keys.h"

#include "app/game_sound.h"
#include "app/screenshot.h"
#include "game/controls.h"
#include "game/pause.h"
#include "platform/rumble.h"

bool isShellKey(uintptr_t virtualKey) { return shellActionOf(virtualKey) != ShellAction::None; }

void onKeyPress(uintptr_t virtualKey) {
  switch (shellActionOf(virtualKey)) {
    case ShellAction::Pause:
      togglePause();  // the sound reads the pause too, and fades while the run stands still
      // A crash's jolt ends with the run standing still, not at the pad's next poll after it.
      if (isPaused()) platform::stopRumble();
      break;
    case ShellAction::Sound: toggleSoundMuted(); break;
    case ShellAction::Screenshot: requestScreenshot(); break;
    case ShellAction::None: break;
  }
}
