// PeriodicTimer's half that every system shares: starting and stopping its thread, the plan's
// changes, and the statistics. The thread's body is each system's (PeriodicTimer::run), and runs
// the shared schedule (tick_schedule.cpp).
#include <system_error>

#include "platform/common/timer_backend.h"
#include "platform/timer.h"

namespace platform {

double TimerStats::latenessPercentile(double fraction) const {
  if (ticks == 0) return 0.0;
  const double wanted = fraction * static_cast<double>(ticks);
  uint64_t seen = 0;
  for (int i = 0; i < BUCKETS; ++i) {
    seen += latenessMicros[i];
    if (static_cast<double>(seen) >= wanted) return i;
  }
  return BUCKETS - 1;
}

bool PeriodicTimer::start(Callback callback, void* user, int64_t periodMicros,
                          int64_t catchUpMicros) {
  if (running_.load() || callback == nullptr || periodMicros <= 0) return false;
  if (!backend::timerThreadMayStart()) return false;
  callback_ = callback;
  user_ = user;
  periodNanos_ = periodMicros * 1000;
  catchUpNanos_ = catchUpMicros * 1000;
  stats_ = TimerStats{};
  running_.store(true);
  try {
    thread_ = std::thread(&PeriodicTimer::run, this);
  } catch (const std::system_error&) {
    running_.store(false);
    return false;
  }
  return true;
}

void PeriodicTimer::stop() {
  running_.store(false);
  wakeThread();  // a thread asleep on a long batch ends now, not at its end
  if (thread_.joinable()) thread_.join();
}

void PeriodicTimer::setTicksPerWake(int ticks) {
  if (ticks < 1) ticks = 1;
  // Called on every pass of the game loop: only a change wakes the thread.
  if (ticksPerWake_.exchange(ticks) != ticks) wakeThread();
}

}  // namespace platform
