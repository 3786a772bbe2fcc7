#include "game/pause.h"

#include <atomic>

#include "game/simulation.h"

namespace {

std::atomic<bool> paused{false};

}  // namespace

void togglePause() {
  // Only one thread flips it (the main thread, or the replay driver), so a load and a store do.
  paused.store(!paused.load());
}

void setPaused(bool on) { paused.store(on); }

bool isPaused() { return paused.load(); }

bool runTimerTick() {
  if (paused.load()) {
    runPausedTick();
    return false;
  }
  runLockedTick();
  return true;
}
