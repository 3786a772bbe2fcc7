#include "app/shell_keys.h"

#include "app/game_sound.h"
#include "app/screenshot.h"
#include "game/pause.h"

bool isShellKey(uintptr_t virtualKey) {
  return virtualKey == KEY_P || virtualKey == platform::VK_PAUSE || virtualKey == KEY_SOUND ||
         virtualKey == KEY_F12;
}

void onKeyPress(uintptr_t virtualKey) {
  if (virtualKey == KEY_P || virtualKey == platform::VK_PAUSE) {
    togglePause();  // the sound reads the pause too, and fades while the run stands still
  } else if (virtualKey == KEY_SOUND) {
    toggleSoundMuted();
  } else if (virtualKey == KEY_F12) {
    requestScreenshot();
  }
}
