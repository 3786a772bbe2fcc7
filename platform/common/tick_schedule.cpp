// The periodic timer's schedule (tick_schedule.h) on the clock and sleep each system gives it.
#include "platform/common/tick_schedule.h"

namespace platform {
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
