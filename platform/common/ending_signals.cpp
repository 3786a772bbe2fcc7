#include "platform/common/ending_signals.h"

#include <atomic>

#include "platform/signals.h"

namespace platform {
namespace {

// Lock-free, so reading and writing them from a signal handler is safe.
std::atomic<int> recordedEnding{0};
std::atomic<bool> deferring{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free flags");

}  // namespace

namespace backend {

bool recordEndingIfDeferred(int ending) {
  if (!deferring.load()) return false;
  int none = 0;
  recordedEnding.compare_exchange_strong(none, ending);
  return true;
}

}  // namespace backend

void deferEndingSignals(bool defer) {
  deferring.store(defer);
  // An ending recorded while deferring and not acted on still ends the process.
  if (!defer) {
    const int pending = recordedEnding.load();
    if (pending != 0) endBySignal(pending);
  }
}

int endingSignal() { return recordedEnding.load(); }

}  // namespace platform
