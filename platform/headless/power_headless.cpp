// The headless backend has no display to keep awake: it records what the game asked, for tests.
#include <atomic>

#include "platform/headless/headless.h"
#include "platform/power.h"

namespace platform {
namespace {

std::atomic<bool> awake{false};
std::atomic<int> changes{0};

}  // namespace

void keepDisplayAwake(bool playing) {
  if (awake.exchange(playing) != playing) ++changes;
}

namespace headless {

bool displayKeptAwake() { return awake.load(); }
int displayAwakeChanges() { return changes.load(); }

}  // namespace headless
}  // namespace platform
