#include "game/pause.h"

#include <atomic>

#include "game/simulation.h"

namespace {

std::atomic<bool> paused{false};

}  // namespace

void togglePause() {
  // Only the main thread flips it; the exchange keeps the flip whole all the same.
  bool was = paused.load();
  while (!paused.compare_exchange_weak(was, !was)) {
  }
}

void setPaused(bool on) { paused.store(on); }

bool isPaused() { return paused.load(); }

bool runTimerTick() {
  if (paused.load()) {
    watchQuitKey();
    return false;
  }
  runLockedTick();
  return true;
}
