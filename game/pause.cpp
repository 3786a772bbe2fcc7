#include "game/pause.h"

#include <atomic>

#include "game/game_state.h"
#include "game/simulation.h"
#include "game/virtual_keys.h"

namespace {

std::atomic<bool> paused{false};
// Set when the game paused while presses made before the pause key still waited for a tick:
// the next tick runs the simulation once more so that they act, then the pause holds.
std::atomic<bool> lastTickOwed{false};

}  // namespace

void togglePause() {
  // Only one thread flips it (the main thread, or the replay driver), so a load and a store do.
  const bool pausing = !paused.load();
  lastTickOwed.store(pausing && keyPressWaiting.load());
  paused.store(pausing);
}

void setPaused(bool on) {
  lastTickOwed.store(false);
  paused.store(on);
}

bool isPaused() { return paused.load(); }

void recordKeyPress(uint8_t virtualKey) {
  if (paused.load() && virtualKey != KEY_ESCAPE) return;
  keyPressed[virtualKey] = 1;
  keyPressWaiting = true;
}

bool runTimerTick() {
  if (paused.load()) {
    // The owed tick runs only while its presses are still there: a running tick that took them
    // just before the switch flipped has already acted on them.
    if (!lastTickOwed.exchange(false) || !keyPressWaiting.load()) {
      runPausedTick();
      return false;
    }
  }
  runLockedTick();
  return true;
}
