#include "platform/common/tick_schedule.h"

#include <system_error>

#include "platform/common/timer_backend.h"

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

namespace backend {

void runTickSchedule(TickClock& clock, const TickPlan& plan, int64_t periodNanos,
                     int64_t catchUpNanos, PeriodicTimer::Callback callback, void* user,
                     TimerStats& stats) {
  int64_t deadline = clock.nowNanos() + periodNanos;
  // When the current wake was due: the deadline of the last tick of the batch the thread slept
  // for, or the moment a new plan woke it. Ticks of a batch run at its wake, so a stall is
  // counted from there, not from their own deadlines.
  int64_t wakeDue = deadline;
  while (plan.running.load(std::memory_order_relaxed)) {
    // A tick already due runs at once; otherwise sleep until it, or until the last tick of a
    // batch is due when wakes are batched.
    int64_t now = clock.nowNanos();
    if (deadline > now) {
      const uint32_t seen = plan.planChanges.load();
      const int batch = plan.ticksPerWake.load(std::memory_order_relaxed);
      wakeDue = deadline + (batch - 1) * periodNanos;
      const bool newPlan = clock.sleepUntil(wakeDue, plan.planChanges, seen);
      ++stats.wakes;
      if (newPlan) {
        // A new plan (or stop): the ticks owed so far are due now, the rest by the new plan.
        now = clock.nowNanos();
        if (wakeDue > now) wakeDue = now;
        continue;
      }
      now = clock.nowNanos();
    }
    if (!plan.running.load(std::memory_order_relaxed)) break;

    const int64_t due = deadline > wakeDue ? deadline : wakeDue;
    if (now - due > catchUpNanos) {
      // A stall too long to make up: forget the missed ticks, keep the rhythm from now.
      stats.skippedTicks += static_cast<uint64_t>((now - deadline) / periodNanos);
      deadline = now;
    }
    const int64_t lateMicros = (now - deadline) / 1000;
    ++stats.ticks;
    ++stats.latenessMicros[lateMicros < TimerStats::BUCKETS - 1 ? lateMicros
                                                                : TimerStats::BUCKETS - 1];
    callback(user);
    deadline += periodNanos;
  }
}

}  // namespace backend
}  // namespace platform
