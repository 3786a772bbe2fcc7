// The periodic timer's schedule, the same on every system: absolute deadlines, missed ticks run
// back to back up to the catch-up bound and dropped beyond it, wakes batched on request. Each
// backend's PeriodicTimer::run gives it the system's clock and sleep. Internal to platform/.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/timer.h"

namespace platform::backend {

// What the schedule asks of the system, on the timer's thread.
class TickClock {
 public:
  virtual ~TickClock() = default;
  // Now, in nanoseconds on a monotonic clock.
  virtual int64_t nowNanos() = 0;
  // Sleeps until `deadline` (on nowNanos's clock), or until `plan` no longer holds `seen` (a
  // new plan: setTicksPerWake or stop). True when the plan changed; false only once the deadline
  // has come.
  virtual bool sleepUntil(int64_t deadline, const std::atomic<uint32_t>& plan, uint32_t seen) = 0;
};

// What the running timer's owner may change while the schedule runs (PeriodicTimer's members):
// whether it still runs, the ticks a wake, and the count of plan changes its sleep watches.
struct TickPlan {
  const std::atomic<bool>& running;
  const std::atomic<int>& ticksPerWake;
  const std::atomic<uint32_t>& planChanges;
};

// Calls `callback(user)` every periodNanos from one period after its start until plan.running
// turns false, and counts into `stats` each tick's lateness, the ticks dropped and the wakes.
// Called once by PeriodicTimer::run on the timer's thread; returns when the timer stops.
void runTickSchedule(TickClock& clock, const TickPlan& plan, int64_t periodNanos,
                     int64_t catchUpNanos, PeriodicTimer::Callback callback, void* user,
                     TimerStats& stats);

}  // namespace platform::backend
