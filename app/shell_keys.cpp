#include "app/shell_keys.h"

#include "app/game_sound.h"
#include "app/render_window.h"
#include "app/screenshot.h"
#include "game/pause.h"
#include "platform/virtual_keys.h"

namespace {

constexpr uintptr_t KEY_P = platform::VK_A + ('P' - 'A');
constexpr uintptr_t KEY_F12 = platform::VK_F1 + 11;

}  // namespace

void onKeyPress(uintptr_t virtualKey) {
  if (virtualKey == KEY_P || virtualKey == platform::VK_PAUSE) {
    togglePause();
    setSoundHeld(isPaused());  // the run's sound fades while it stands still
  } else if (virtualKey == KEY_SOUND) {
    toggleSoundMuted();
  } else if (virtualKey == KEY_F12) {
    requestScreenshot();
  }
}
